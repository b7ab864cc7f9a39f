/*
 * Keeps the session's single running operation: a RunningOperation claims Session::Running only
 * when no unended operation runs, and End (also run by the destructor) puts back the record it
 * displaced. The wait cursor is raised only by a started operation and is always dropped before
 * the claim is released.
 */
#include "running_operation.h"

bool Session::OperationRunning() const {
  // An operation ended by EndRunningOperation stops counting at once, because its record keeps the
  // CancelCount it began with.
  return Running.kind != Operation::kNone && Running.cancelCount == CancelCount;
}

bool Session::Runs(Operation kind, const void* starter) const {
  return OperationRunning() && Running.kind == kind && Running.starter == starter;
}

void Session::SetBusy(bool busy) {
  // Only a real change notifies BusyChanged.
  if ((BusyFlag != 0) == busy) return;
  BusyFlag = busy ? 1 : 0;
  if (BusyChanged != nullptr) BusyChanged();
}

RunningOperation::RunningOperation(Session& session, Operation kind, const void* starter)
    : session_(session) {
  if (session_.OperationRunning()) return;
  outer_ = session_.Running;
  session_.Running = {kind, starter, session_.CancelCount};
  started_ = true;
}

RunningOperation::~RunningOperation() { End(); }

void RunningOperation::ShowBusy() {
  if (!started_) return;
  busy_ = true;
  session_.SetBusy(true);
}

void RunningOperation::EndBusy() {
  if (!busy_) return;
  busy_ = false;
  session_.SetBusy(false);
}

void RunningOperation::End() {
  EndBusy();
  if (!started_) return;
  started_ = false;
  session_.Running = outer_;
}
