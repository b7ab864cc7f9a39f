// Helpers shared by the comwire tests.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>  // before windows.h, for the tests that use both
#include <windows.h>
#include <tlhelp32.h>
#else
#include <dirent.h>
#endif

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

#if defined(_WIN32)

// Calls `visit(thread handle, thread name)` for every thread of the process
// (names as SetThreadDescription gave them).
template <typename Visit>
void ForEachThread(Visit visit) {
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  static const auto get_description = reinterpret_cast<GetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetThreadDescription")));
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE || get_description == nullptr) return;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    PWSTR wide = nullptr;
    std::string name;
    if (SUCCEEDED(get_description(thread, &wide)) && wide != nullptr) {
      for (PWSTR c = wide; *c != 0; ++c) name += static_cast<char>(*c);
      LocalFree(wide);
    }
    visit(thread, name);
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
}

// The library's worker threads now running.
inline int WorkerThreads() {
  int n = 0;
  ForEachThread([&](HANDLE, const std::string& name) { n += name == "comwire-rx" || name == "comwire-tx"; });
  return n;
}

// What the worker threads did so far: their CPU time in milliseconds.
inline long WorkerActivity() {
  long long total = 0;
  ForEachThread([&](HANDLE thread, const std::string& name) {
    if (name != "comwire-rx" && name != "comwire-tx") return;
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(thread, &created, &ended, &kernel, &user)) return;
    auto ticks = [](const FILETIME& t) { return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    total += ticks(kernel) + ticks(user);  // 100 ns units
  });
  return static_cast<long>(total / 10000);
}
// At most this much activity in 300 ms for threads that sleep.
constexpr long kIdleWorkerActivity = 30;

#else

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

// What the worker threads did so far: their context switches.
inline long WorkerActivity() { return ContextSwitches("comwire-rx") + ContextSwitches("comwire-tx"); }
// At most this much activity in 300 ms for threads that sleep.
constexpr long kIdleWorkerActivity = 4;

#endif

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
