#include "comwire_dispatch.h"

#include "busy_cursor.h"
#include "comwire.h"
#include "event_wait.h"
#include "page_visit.h"

namespace {

int DispatchWindowEvents(void*, uint32_t max_wait_ms) {
  const int woken = dlg::WaitForEvents(max_wait_ms);
  // A handler that ran here may have left the page, or a visit's cancel may
  // have waited for the visits above it to return: the wait this returns
  // into ends now.
  EndDueWaits();
  // Long sequences raise and drop BusyFlag while they wait here.
  dlg::SyncBusyCursors();
  return woken;
}

void WakeWindowThread(void*) { dlg::WakeWaiter(); }

}  // namespace

void InstallComwireDispatch() {
  dlg::InitEventWait();
  gComSetDispatch(&DispatchWindowEvents, &WakeWindowThread, nullptr);
}

void RemoveComwireDispatch() { gComSetDispatch(nullptr, nullptr, nullptr); }
