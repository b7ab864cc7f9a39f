// One operation at a time on a session: a handler that runs a sequence (a
// read, Save Setting, Factory Reset, Transmit, a pairing group's open,
// Paring, an inquiry, connect or disconnect, the line finder) holds a
// RunningOperation for as long as it runs, and starts nothing when another
// one runs that was not ended (Session::EndRunningOperation).
//
// The waits of a sequence dispatch the window's events, so clicks, menu
// commands and device notices arrive while it runs; they all ask the session
// (Session::OperationRunning) instead of a guard of their own.
// Session::EndRunningOperation (leaving the page, Exit) ends the operation's
// claim: the sequence only unwinds then, and the page the user turns to may
// start one of its own inside it.
//
// Busy (the wait cursor) belongs to the operation: ShowBusy raises it,
// EndBusy or the end of the operation drops it. Window thread only.
#pragma once

#include "session.h"

class RunningOperation {
 public:
  // Starts `kind` for `starter` (the page, or the part of it that runs it)
  // unless an operation runs that was not ended: Started() says which.
  RunningOperation(Session& session, Operation kind, const void* starter);
  ~RunningOperation();
  RunningOperation(const RunningOperation&) = delete;
  RunningOperation& operator=(const RunningOperation&) = delete;

  bool Started() const { return started_; }
  // Busy from now until EndBusy or the operation's end.
  void ShowBusy();
  void EndBusy();
  // The operation is over before its handler returns (its closing box or
  // pause no longer holds off other operations).
  void End();

 private:
  Session& session_;
  OperationRecord outer_{};  // what ran before, restored at the end
  bool started_ = false;
  bool busy_ = false;
};
