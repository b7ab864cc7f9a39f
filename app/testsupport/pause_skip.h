// Tests pass the steps' designed pauses at once: at the start of each pause
// (SetPauseObserver) the clock is moved on by the pause's length, from the
// dispatch of the thread that waits, so the pause ends as soon as it has
// begun. A sequence then costs its exchanges and not its pauses, and the
// ticks between two commands still show every pause whole.
//
// Two ways to reach the waiting thread's dispatch:
//   - in a window (the program's dispatch installed), the move is a queued
//     call on the event loop: QueueClockMove;
//   - without one, PauseSkip installs a dispatch of its own that makes the
//     move when a pause asks for it.
// A pause that a test makes end otherwise (it leaves the page in it) should
// not also move the clock: the move would land in a later wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "comwire.h"
#include "module_steps.h"

namespace testclock {

// The tests' clock speed: pauses of the modules and of the program run 2.5
// times as fast as real time, while the 500 ms silence window stays at 200 ms
// of real time.
inline constexpr uint32_t kSpeed = 250;

// Moves the clock on by `ticks` now. Waits under way end no later than they
// would have; the modules catch up before they next read.
inline void MoveClockOn(uint32_t ticks) { gComSetTestClock(gComTick() + ticks, kSpeed); }

// Window-free tests: a dispatch that blocks like a window's event loop would
// and moves the clock on when a pause has begun. One at a time; the
// constructor installs it, the destructor removes it.
class PauseSkip {
 public:
  PauseSkip() {
    instance_ = this;
    gComSetDispatch(&Dispatch, &Wake, this);
    SetPauseObserver(&OnPause);
  }
  ~PauseSkip() {
    SetPauseObserver(nullptr);
    gComSetDispatch(nullptr, nullptr, nullptr);
    instance_ = nullptr;
  }
  PauseSkip(const PauseSkip&) = delete;
  PauseSkip& operator=(const PauseSkip&) = delete;

 private:
  static void OnPause(uint32_t milliseconds) {
    std::lock_guard<std::mutex> lock(instance_->mutex_);
    instance_->pending_ += milliseconds;
  }
  static int Dispatch(void* context, uint32_t max_wait_ms) {
    auto* self = static_cast<PauseSkip*>(context);
    std::unique_lock<std::mutex> lock(self->mutex_);
    if (self->pending_ == 0) {
      self->cv_.wait_for(lock, std::chrono::milliseconds(max_wait_ms),
                         [self] { return self->woken_ || self->pending_ != 0; });
    }
    self->woken_ = false;
    const uint32_t ticks = self->pending_;
    self->pending_ = 0;
    lock.unlock();
    if (ticks != 0) MoveClockOn(ticks);
    return 1;
  }
  static void Wake(void* context) {
    auto* self = static_cast<PauseSkip*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->woken_ = true;
    self->cv_.notify_all();
  }

  static inline PauseSkip* instance_ = nullptr;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
  uint32_t pending_ = 0;
};

}  // namespace testclock
