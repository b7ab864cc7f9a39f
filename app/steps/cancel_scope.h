// Cancelling the running operation: the sequences of the pages, the line
// finder's window and the command line take a CancelScope of their session
// first and keep it to their end.
//
// Scopes nest: the waits of a sequence dispatch the window's events, so a
// handler of another page (after a tab change) can run to its end inside
// them. The transport's wait under way always belongs to the scope taken last
// (the innermost one).
//
// Ending a wait goes through the scope it belongs to: CancelWait() ends the
// scope's own wait, now when the scope is innermost, else as soon as the
// scopes above it have returned, and never the exchange of another scope.
// Session::EndRunningOperation (a tab change, File > Exit, the window
// closing) cancels every scope running: each of them is Cancelled(), and
// their waits end at once, one after the other as the nesting unwinds, so
// nothing more is sent for an operation the user has ended.
//
// A session holds kCancelScopeDepth scopes. One taken while they are all in
// use is refused: it is Cancelled() from its start, so its sequence sends
// nothing past its first check and its waits end as they begin.
//
// Window thread only.
#pragma once

#include <cstdint>

#include "session.h"

class CancelScope {
 public:
  explicit CancelScope(Session& session);
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;

  // The running operation was ended since the scope began, or the scope was
  // refused.
  bool Cancelled() const;
  // Ends the scope's current (or next) wait, as the transport's cancel does,
  // without touching the wait of any other scope.
  void CancelWait() const;

 private:
  friend struct Session;
  Session& session_;
  uint32_t start_;
  bool refused_ = false;
  mutable bool cancel_due_ = false;
};
