#include "comwire_dispatch.h"

#include "busy_cursor.h"
#include "comwire.h"
#include "event_wait.h"
#include "session.h"

namespace {

int DispatchWindowEvents(void* context, uint32_t max_wait_ms) {
  const int woken = dlg::WaitForEvents(max_wait_ms);
  // A handler that ran here may have ended the running operation, or a
  // scope's cancel may have waited for the scopes above it to return: the
  // wait this returns into ends now.
  if (context != nullptr) static_cast<Session*>(context)->EndDueWaits();
  // Long sequences raise and drop BusyFlag while they wait here.
  dlg::SyncBusyCursors();
  return woken;
}

void WakeWindowThread(void*) { dlg::WakeWaiter(); }

}  // namespace

void InstallComwireDispatch() { DispatchWaitsOf(nullptr); }

void DispatchWaitsOf(Session* session) {
  dlg::InitEventWait();
  gComSetDispatch(&DispatchWindowEvents, &WakeWindowThread, session);
}

void RemoveComwireDispatch() { gComSetDispatch(nullptr, nullptr, nullptr); }
