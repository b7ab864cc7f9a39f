// Start-up of the program against a minimal Qt Widgets program, both started
// the same way in the same run: time from process start until the X server
// maps the first top-level window, and peak resident memory (VmHWM) once the
// window has been up for a moment. Prints both as ratios to the reference:
// the time as the ratio of the mean times and as the median of the ratios of
// the runs paired back to back.
//
// Needs an X display without a window manager, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24" build/main/bin/startup_bench
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Launch {
  bool ok = false;
  double ms_to_window = 0;
  double peak_mib = 0;
};

double PeakMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024.0;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// Starts `program` and waits (blocking in poll on the X connection) until a
// top-level window is mapped, then lets it settle and reads its peak memory.
// One connection serves all runs: an X server resets when its last client
// leaves and refuses connections meanwhile.
Launch Run(xcb_connection_t* x, const char* program) {
  Launch result;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
  // A round trip makes sure the server applies the mask before the start.
  free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return result;
  const Clock::time_point deadline = start + std::chrono::seconds(20);
  pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
  while (!result.ok && Clock::now() < deadline) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
        result.ok = true;
        result.ms_to_window = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      }
      free(event);
      if (result.ok) break;
    }
    if (result.ok) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    poll(&fd, 1, int(std::max<long long>(1, left.count())));
  }
  if (result.ok) {
    // Let it paint its first frame before reading the peak.
    poll(nullptr, 0, 300);
    result.peak_mib = PeakMiB(pid);
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // Drop what the ended program left (unmaps, destroys).
  while (xcb_generic_event_t* event = xcb_poll_for_event(x)) free(event);
  return result;
}

void BM_StartupToWindow(benchmark::State& state) {
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    xcb_disconnect(x);
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  double ref_ms = 0, app_ms = 0, ref_mib = 0, app_mib = 0;
  std::vector<double> pair_ratios;
  int runs = 0;
  for (auto _ : state) {
    // Alternate so that both see the same machine load and caches.
    const Launch ref = Run(x, VATRO_MINIMAL_WINDOW);
    const Launch app = Run(x, VATRO_PROGRAM);
    if (!ref.ok || !app.ok) {
      state.SkipWithError("a window did not appear");
      break;
    }
    state.SetIterationTime(app.ms_to_window / 1000.0);
    pair_ratios.push_back(app.ms_to_window / ref.ms_to_window);
    ref_ms += ref.ms_to_window;
    app_ms += app.ms_to_window;
    ref_mib += ref.peak_mib;
    app_mib += app.peak_mib;
    ++runs;
  }
  xcb_disconnect(x);
  if (runs == 0) return;
  state.counters["ref_ms"] = ref_ms / runs;
  state.counters["app_ms"] = app_ms / runs;
  state.counters["time_ratio"] = app_ms / ref_ms;
  // Each pair ran back to back under the same load; the median of their
  // ratios is not moved by a run that a busy machine delayed.
  std::sort(pair_ratios.begin(), pair_ratios.end());
  const size_t mid = pair_ratios.size() / 2;
  state.counters["time_ratio_median"] = pair_ratios.size() % 2 != 0
                                            ? pair_ratios[mid]
                                            : (pair_ratios[mid - 1] + pair_ratios[mid]) / 2;
  state.counters["ref_MiB"] = ref_mib / runs;
  state.counters["app_MiB"] = app_mib / runs;
  state.counters["memory_ratio"] = app_mib / ref_mib;
}
BENCHMARK(BM_StartupToWindow)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
