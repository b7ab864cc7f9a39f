// Helpers shared by the comwire tests.
#pragma once

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "comwire.h"

// Polls `done` until it holds or `timeout_ms` real milliseconds pass.
inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 3000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    gComDelay(2);
  }
  return true;
}

// Calls `visit(task directory, thread name)` for every thread of the process.
template <typename Visit>
void ForEachThread(Visit visit) {
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::string task = std::string("/proc/self/task/") + e->d_name;
      std::string comm;
      std::getline(std::ifstream(task + "/comm"), comm);
      visit(task, comm);
    }
    closedir(d);
  }
}

// The library's worker threads now running.
inline int WorkerThreads() {
  int n = 0;
  ForEachThread([&](const std::string&, const std::string& name) {
    n += name == "comwire-rx" || name == "comwire-tx";
  });
  return n;
}

// Context switches of the process's thread named `name` (0 if none).
inline long ContextSwitches(const std::string& name) {
  long total = 0;
  ForEachThread([&](const std::string& task, const std::string& comm) {
    if (comm != name) return;
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::stol(line.substr(line.find(':') + 1));
      }
    }
  });
  return total;
}

// A UI message loop stand-in: dispatch blocks until woken or its time is up,
// and runs the queued "handler" (if any) once, as a UI event would.
class FakeUi {
 public:
  FakeUi() { gComSetDispatch(&Dispatch, &Wake, this); }
  ~FakeUi() { gComSetDispatch(nullptr, nullptr, nullptr); }

  void OnNextDispatch(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
  }
  int dispatch_calls() const { return calls_; }
  uint32_t last_max_wait() const { return last_max_wait_; }
  int wakes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return wakes_;
  }

 private:
  static int Dispatch(void* ctx, uint32_t max_wait_ms) {
    auto* ui = static_cast<FakeUi*>(ctx);
    ++ui->calls_;
    ui->last_max_wait_ = max_wait_ms;
    std::function<void()> handler;
    {
      std::unique_lock<std::mutex> lock(ui->mutex_);
      handler.swap(ui->handler_);
      if (!handler) {
        ui->cv_.wait_for(lock, std::chrono::milliseconds(max_wait_ms), [ui] { return ui->woken_; });
      }
      ui->woken_ = false;
    }
    if (handler) handler();
    return handler ? 1 : 0;
  }
  static void Wake(void* ctx) {
    auto* ui = static_cast<FakeUi*>(ctx);
    std::lock_guard<std::mutex> lock(ui->mutex_);
    ui->woken_ = true;
    ++ui->wakes_;
    ui->cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
  int wakes_ = 0;
  std::function<void()> handler_;
  int calls_ = 0;  // only the waiting thread touches these two
  uint32_t last_max_wait_ = 0;
};
