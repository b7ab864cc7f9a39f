#include "comwire_dispatch.h"

#include "busy_cursor.h"
#include "comwire.h"
#include "event_wait.h"

namespace {

int DispatchWindowEvents(void*, uint32_t max_wait_ms) {
  const int woken = dlg::WaitForEvents(max_wait_ms);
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
