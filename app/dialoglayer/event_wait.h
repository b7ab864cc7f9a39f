// Waiting on the window thread without freezing the window.
//
// WaitForEvents() dispatches the pending events of the calling thread; when
// there are none it blocks in the thread's event dispatcher until an event
// arrives, WakeWaiter() is called, or max_wait_ms pass. It never spins.
#pragma once

#include <cstdint>

namespace dlg {

// Returns 1 when it returned early (an event or a wake-up), 0 when the bound
// ran out. Call on a thread with a Qt event dispatcher.
int WaitForEvents(uint32_t max_wait_ms);

// Thread-safe: makes the window thread's current or next WaitForEvents()
// return early.
void WakeWaiter();

// Remembers the window thread's dispatcher for WakeWaiter(); call once on the
// window thread before other threads may call WakeWaiter().
void InitEventWait();

}  // namespace dlg
