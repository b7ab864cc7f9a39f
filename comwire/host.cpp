// The tick, the caller's UI dispatch, and how waits block.
#include <limits>

#include "library_state.h"

namespace comwire {
namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

constexpr int64_t kNsPerMs = 1000000;

// Ticks since the clock's base; a tick is speed/100 real milliseconds' worth.
uint64_t TicksSince(const Clock& c, steady_clock::time_point now) {
  auto ns = static_cast<unsigned __int128>(std::chrono::duration_cast<nanoseconds>(now - c.base).count());
  return static_cast<uint64_t>(ns * c.speed_percent / (100 * kNsPerMs));
}

// The real moment the clock reaches `ticks` more than it shows now.
steady_clock::time_point DeadlineIn(uint64_t ticks) {
  std::lock_guard<std::mutex> lock(g.clock.mutex);
  const Clock& c = g.clock;
  unsigned __int128 target = TicksSince(c, steady_clock::now());
  target += ticks;
  // Round up, so that at the deadline the tick has surely moved on.
  unsigned __int128 ns = (target * 100 * kNsPerMs + c.speed_percent - 1) / c.speed_percent;
  constexpr auto kFar = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max() / 2);
  return c.base + nanoseconds(static_cast<int64_t>(ns < kFar ? ns : kFar));
}

struct DispatchHook {
  gComDispatchFn dispatch = nullptr;
  void* ctx = nullptr;
};

// The dispatch, if the calling thread is the one that installed it: another
// thread must never run the UI's messages.
DispatchHook OwnDispatch() {
  std::lock_guard<std::mutex> lock(g.host.mutex);
  if (g.host.dispatch == nullptr || g.host.owner != std::this_thread::get_id()) return {};
  return {g.host.dispatch, g.host.ctx};
}

uint32_t MillisUntil(steady_clock::time_point deadline) {
  auto ns = std::chrono::duration_cast<nanoseconds>(deadline - steady_clock::now()).count();
  if (ns <= 0) return 0;
  int64_t ms = (ns + kNsPerMs - 1) / kNsPerMs;
  return ms > UINT32_MAX - 1 ? UINT32_MAX - 1 : static_cast<uint32_t>(ms);
}

}  // namespace

uint32_t Tick() {
  std::lock_guard<std::mutex> lock(g.clock.mutex);
  return g.clock.start + static_cast<uint32_t>(TicksSince(g.clock, steady_clock::now()));
}

bool RingHasBytes() {
  return g.ring_read.load(std::memory_order_relaxed) != g.ring_write.load(std::memory_order_acquire);
}

void NotifyWaiters() {
  std::lock_guard<std::mutex> lock(g.host.mutex);
  if (g.host.sleepers == 0) return;
  ++g.host.sequence;
  g.host.cv.notify_all();
  // Under the lock, so that gComSetDispatch never returns while the old wake
  // is still running.
  if (g.host.wake != nullptr) g.host.wake(g.host.ctx);
}

void BlockFor(uint64_t ticks, bool wake_on_bytes) {
  const bool unlimited = ticks == kNoDeadline;
  const steady_clock::time_point deadline = unlimited ? steady_clock::time_point::max() : DeadlineIn(ticks);
  DispatchHook hook = OwnDispatch();

  std::unique_lock<std::mutex> lock(g.host.mutex);
  // Only waits for bytes register: a delay is not woken by the line.
  if (wake_on_bytes) ++g.host.sleepers;
  const uint64_t seen = g.host.sequence;
  // Checked after registering: a byte published from here on bumps the
  // sequence (NotifyWaiters takes the same lock).
  if (!(wake_on_bytes && (RingHasBytes() || g.cancel_requested.load()))) {
    if (hook.dispatch != nullptr) {
      lock.unlock();
      hook.dispatch(hook.ctx, unlimited ? UINT32_MAX : MillisUntil(deadline));
      lock.lock();
    } else if (unlimited) {
      g.host.cv.wait(lock, [&] { return g.host.sequence != seen; });
    } else {
      g.host.cv.wait_until(lock, deadline, [&] { return g.host.sequence != seen; });
    }
  }
  if (wake_on_bytes) --g.host.sleepers;
}

void PumpMessages() {
  DispatchHook hook = OwnDispatch();
  if (hook.dispatch != nullptr) hook.dispatch(hook.ctx, 0);
}

}  // namespace comwire

using namespace comwire;

extern "C" {

COMWIRE_API void gComSetDispatch(gComDispatchFn dispatch, gComWakeFn wake, void* ctx) {
  std::lock_guard<std::mutex> lock(g.host.mutex);
  g.host.dispatch = dispatch;
  g.host.wake = dispatch != nullptr ? wake : nullptr;
  g.host.ctx = dispatch != nullptr ? ctx : nullptr;
  g.host.owner = std::this_thread::get_id();
}

COMWIRE_API uint32_t gComTick(void) { return Tick(); }

COMWIRE_API void gComDelay(uint32_t ms) {
  const uint32_t start = Tick();
  bool first = true;
  for (;;) {
    const uint32_t elapsed = Tick() - start;
    if (elapsed >= ms) {
      // Even a delay that is already over lets the UI run once.
      if (first) PumpMessages();
      return;
    }
    first = false;
    BlockFor(ms - elapsed, false);
  }
}

COMWIRE_API void gComSetTestClock(uint32_t start_tick, uint32_t speed_percent) {
  std::lock_guard<std::mutex> lock(g.clock.mutex);
  g.clock.base = std::chrono::steady_clock::now();
  g.clock.start = start_tick;
  g.clock.speed_percent = speed_percent == 0 ? 1 : speed_percent;
}

}  // extern "C"
