// comwire against plain system calls on the same pseudo-terminals, with the
// ratios and goals printed at the end:
//   receive   64 MiB through the ring, drained with gComRead, against a read()
//             loop (pairs interleaved, since pty throughput drifts by run);
//   idle      the port open on a silent line for 10 s: wake-ups and CPU of the
//             library's threads, against a thread blocked in select();
//   timeout   CPU of a 2 s VatroBT_WaitResponse time-out, against poll();
//   silence   return time minus (last byte + 500 ms), against a poll() loop
//             that ends on 500 ms of silence.
// Run: comwire_bench (the whole set takes about a minute)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/select.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "comwire.h"
#include "pty_module.h"
#include "temp_dir.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each run of the receive test pushes this many bytes (64 MiB) through the pseudo-terminal.
constexpr size_t kStream = 64u << 20;
// Each pair is one ReceiveRaw run and one ReceiveComwire run, registered one after the other in
// main so the two share the same conditions; main then divides the i-th rates of each pair.
constexpr int kPairs = 5;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Built once and kept for the whole process; main calls it before any run so that filling 64 MiB
// is never inside a timed iteration.
const std::vector<char>& Pattern() {
  static const std::vector<char> bytes = [] {
    std::vector<char> b(kStream);
    // i * 131 alone repeats every 256 bytes; adding i >> 12 shifts each 4096-byte block, so a
    // block delivered out of place no longer matches. For example, byte 1 is 131 and byte 4096 is
    // (4096 * 131 + 1) & 0xFF = 1.
    for (size_t i = 0; i < kStream; ++i) b[i] = static_cast<char>((i * 131 + (i >> 12)) & 0xFF);
    return b;
  }();
  return bytes;
}

// CPU nanoseconds used so far by the threads named `name` (schedstat).
int64_t ThreadCpuNs(const std::string& name) {
  // Sums over every thread whose command name equals `name`, so both library threads can be asked
  // for at once; a thread whose schedstat cannot be read adds 0.
  int64_t total = 0;
  ForEachThread([&](const std::string& task, const std::string& comm) {
    if (comm != name) return;
    int64_t ns = 0;
    // The first field of schedstat is the task's time on the CPU in nanoseconds.
    std::ifstream(task + "/schedstat") >> ns;
    total += ns;
  });
  return total;
}

// Counts only the calling thread, so the reference thread and the thread running the wait each
// measure their own CPU.
int64_t OwnCpuNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Opens the slave of `module` raw, as the library would, for the references.
int OpenRaw(const PtyModule& module) {
  // Raw mode lets every byte through unchanged, with no line editing, echo or translation, so the
  // references see the same bytes as the library.
  int fd = open(module.slave().c_str(), O_RDWR | O_NOCTTY);
  struct termios t;
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

// A fresh config home and pseudo-terminal module named COM7 for each iteration; members are
// destroyed in reverse order, so the module goes before the home.
struct Session {
  ScopedConfigHome home;
  PtyModule module{"COM7"};
};

// ---- receive throughput

void ReceiveRaw(benchmark::State& state) {
  const std::vector<char>& pattern = Pattern();
  // The clock starts before the writer thread is created and stops at the last byte read; the join
  // comes after, so thread teardown is not timed.
  for (auto _ : state) {
    Session s;
    int fd = OpenRaw(s.module);
    std::vector<char> got(kStream);
    auto start = Clock::now();
    std::thread writer([&] { s.module.Send(pattern.data(), kStream); });
    size_t n = 0;
    while (n < kStream) {
      ssize_t r = read(fd, got.data() + n, std::min<size_t>(4096, kStream - n));
      // An error or end of file stops the loop, and the shortfall is reported as "lost".
      if (r <= 0) break;
      n += static_cast<size_t>(r);
    }
    state.SetIterationTime(Seconds(Clock::now() - start));
    writer.join();
    close(fd);
    state.counters["lost"] = static_cast<double>(kStream - n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStream));
}

void ReceiveComwire(benchmark::State& state) {
  const std::vector<char>& pattern = Pattern();
  for (auto _ : state) {
    Session s;
    if (gComOpen("COM7", 8, 0, 0, 115200, 0) != 1) state.SkipWithError("open failed");
    // gComRead takes no size and may copy up to 2067 bytes at the current offset, so the buffer
    // has 2067 bytes of slack past kStream; resize then drops any slack before the comparison.
    std::vector<char> got(kStream + 2067);
    auto start = Clock::now();
    std::thread writer([&] { s.module.Send(pattern.data(), kStream); });
    size_t n = 0;
    while (n < kStream) {
      int r = gComRead(reinterpret_cast<uint8_t*>(got.data() + n));
      n += static_cast<size_t>(r);
      // Yielding on an empty ring lets the receive thread and writer run instead of this loop
      // spinning on the same core.
      if (r == 0) std::this_thread::yield();
    }
    state.SetIterationTime(Seconds(Clock::now() - start));
    writer.join();
    gComClose();
    got.resize(kStream);
    state.counters["lost"] = got == pattern ? 0 : 1;  // any byte lost or changed
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kStream));
}

// ---- idle and time-out CPU

struct CpuFigures {
  double wakeups = 0, cpu_ms = 0, seconds = 0;
};
std::map<std::string, CpuFigures> g_cpu;

void IdleTenSeconds(benchmark::State& state) {
  for (auto _ : state) {
    Session s;
    PtyModule reference_line("COM8");
    // Arguments are 8 data bits, no parity, one stop bit, 9600 baud and no flow control.
    gComOpen("COM7", 8, 0, 0, 9600, 0);
    gComDelay(100);  // let the threads settle into their waits
    // The reference: a terminal's loop, blocked in select() on its line.
    int fd = OpenRaw(reference_line);
    long ref_switches = 0;
    int64_t ref_cpu = 0;
    std::thread reference([&] {
      int64_t cpu0 = OwnCpuNs();
      long sw0 = ContextSwitches("comwire-ref");
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fd, &set);
      timeval tv{10, 0};
      select(fd + 1, &set, nullptr, nullptr, &tv);
      ref_cpu = OwnCpuNs() - cpu0;
      // The select() time-out ending after 10 s accounts for one switch, which is subtracted.
      ref_switches = ContextSwitches("comwire-ref") - sw0 - 1;  // the time-out itself
    });
    pthread_setname_np(reference.native_handle(), "comwire-ref");
    // The window for the library's threads runs from here to the reference's join, about the same
    // 10 s; secs is recorded for both figures.
    const long sw0 = ContextSwitches("comwire-rx") + ContextSwitches("comwire-tx");
    const int64_t cpu0 = ThreadCpuNs("comwire-rx") + ThreadCpuNs("comwire-tx");
    auto start = Clock::now();
    reference.join();
    const double secs = Seconds(Clock::now() - start);
    const long sw = ContextSwitches("comwire-rx") + ContextSwitches("comwire-tx") - sw0;
    const int64_t cpu = ThreadCpuNs("comwire-rx") + ThreadCpuNs("comwire-tx") - cpu0;
    gComClose();
    close(fd);
    state.SetIterationTime(secs);
    g_cpu["idle comwire threads"] = {static_cast<double>(sw), cpu / 1e6, secs};
    g_cpu["idle select() reference"] = {static_cast<double>(ref_switches), ref_cpu / 1e6, secs};
    state.counters["wakeups"] = static_cast<double>(sw);
    state.counters["cpu_ms"] = cpu / 1e6;
  }
}

void TimeoutTwoSeconds(benchmark::State& state) {
  for (auto _ : state) {
    Session s;
    gComOpen("COM7", 8, 0, 0, 9600, 0);
    std::vector<uint8_t> reply(4096);
    int32_t length = 0;
    // Nobody answers on the module side, so the wait below ends by its 2 s time-out, after more
    // than 2000 ms.
    VatroBT_CmdPk(reinterpret_cast<const uint8_t*>("AT\r"), 3);
    const int64_t lib0 = ThreadCpuNs("comwire-rx") + ThreadCpuNs("comwire-tx");
    const int64_t own0 = OwnCpuNs();
    auto start = Clock::now();
    VatroBT_WaitResponse(reply.data(), &length, 2);
    const double secs = Seconds(Clock::now() - start);
    // The wait sleeps on this thread, so its CPU is this thread's plus the library's two threads.
    const int64_t cpu = OwnCpuNs() - own0 + ThreadCpuNs("comwire-rx") + ThreadCpuNs("comwire-tx") - lib0;
    gComClose();

    // The reference: poll() for the same two seconds.
    int fd = OpenRaw(s.module);
    const int64_t ref0 = OwnCpuNs();
    auto ref_start = Clock::now();
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 2000);
    const double ref_secs = Seconds(Clock::now() - ref_start);
    const int64_t ref_cpu = OwnCpuNs() - ref0;
    close(fd);

    state.SetIterationTime(secs);
    g_cpu["2 s time-out, comwire"] = {0, cpu / 1e6, secs};
    g_cpu["2 s time-out, poll() reference"] = {0, ref_cpu / 1e6, ref_secs};
    state.counters["cpu_ms"] = cpu / 1e6;
  }
}

// ---- silence lateness

std::map<std::string, std::vector<double>> g_late;

// The module answers `reply` once it has the 3-byte command; returns when the
// last byte was written.
std::thread Answer(PtyModule& module, Clock::time_point& written) {
  // `written` is captured by reference; callers join before reading it. The time is taken after
  // Send returns, that is after the last byte of "OK\r\n" is handed to the line.
  return std::thread([&module, &written] {
    module.Receive(3, 5000);
    module.Send("OK\r\n");
    written = Clock::now();
  });
}

void SilenceComwire(benchmark::State& state) {
  // One session and open port serve all 15 iterations; each VatroBT_CmdPk drops what a previous
  // iteration left unread.
  Session s;
  gComOpen("COM7", 8, 0, 0, 9600, 0);
  std::vector<uint8_t> reply(4096);
  for (auto _ : state) {
    int32_t length = 0;
    Clock::time_point written;
    VatroBT_CmdPk(reinterpret_cast<const uint8_t*>("AT\r"), 3);
    // The module thread starts after the command is queued and first waits for those three bytes.
    std::thread module = Answer(s.module, written);
    VatroBT_WaitResponse(reply.data(), &length, 2);
    auto done = Clock::now();
    module.join();
    // The wait may end only after more than 500 ms of silence, so lateness is the time past
    // written + 500 ms: a return 501.3 ms after the last byte gives 1.3.
    const double late = Seconds(done - written) * 1000 - 500;
    state.SetIterationTime(Seconds(done - written));
    g_late["comwire"].push_back(late);
  }
  gComClose();
}

void SilenceReference(benchmark::State& state) {
  Session s;
  int fd = OpenRaw(s.module);
  for (auto _ : state) {
    Clock::time_point written;
    if (write(fd, "AT\r", 3) != 3) state.SkipWithError("write failed");
    std::thread module = Answer(s.module, written);
    // End by silence: poll for what is left of the quiet time, pushed on by
    // every byte.
    char buf[64];
    auto deadline = Clock::time_point::max();
    for (;;) {
      // Before the first byte, the wait is the same 2000 ms as the library's time-out; afterwards
      // it is whatever remains until the deadline.
      int wait_ms = deadline == Clock::time_point::max()
                        ? 2000
                        : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
      struct pollfd p = {fd, POLLIN, 0};
      // The loop ends when poll() times out with nothing read, or when the quiet time has already
      // run out.
      if (wait_ms <= 0 || poll(&p, 1, wait_ms) == 0) break;
      if (read(fd, buf, sizeof buf) > 0) deadline = Clock::now() + std::chrono::milliseconds(500);
    }
    auto done = Clock::now();
    module.join();
    state.SetIterationTime(Seconds(done - written));
    g_late["poll() reference"].push_back(Seconds(done - written) * 1000 - 500);
  }
  close(fd);
}

// Takes a copy, so sorting leaves the caller's order untouched; with 15 values it returns the 8th
// smallest, and for an even count the upper of the two middle ones.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Keeps each run's bytes per second, in run order, for the pairwise ratios.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> rates;
  std::map<std::string, double> lost;
  // Called once per run; rates keep registration order, which is what pairs the i-th ReceiveRaw
  // rate with the i-th ReceiveComwire rate.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      // bytes_per_second comes from SetBytesProcessed divided by the manual iteration time.
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) rates[name].push_back(it->second.value);
      auto l = run.counters.find("lost");
      if (l != run.counters.end()) lost[name] += l->second.value;
    }
    // Passing the runs on keeps the usual console table.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Returns 1 when arguments are left that the library did not recognise.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Pattern();
  for (int i = 0; i < kPairs; ++i) {
    benchmark::RegisterBenchmark("ReceiveRaw", ReceiveRaw)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReceiveComwire", ReceiveComwire)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("IdleTenSeconds", IdleTenSeconds)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TimeoutTwoSeconds", TimeoutTwoSeconds)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SilenceComwire", SilenceComwire)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SilenceReference", SilenceReference)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n");
  const auto& raw = reporter.rates["ReceiveRaw"];
  const auto& ours = reporter.rates["ReceiveComwire"];
  // The pairing holds only when both lists have the same count, as when a filter drops runs of one
  // of them.
  if (!raw.empty() && raw.size() == ours.size()) {
    std::vector<double> ratios;
    for (size_t i = 0; i < raw.size(); ++i) {
      ratios.push_back(ours[i] / raw[i]);
      std::printf("receive pair %zu: comwire %.1f MB/s, read() %.1f MB/s, ratio %.2f\n", i + 1, ours[i] / 1e6,
                  raw[i] / 1e6, ratios.back());
    }
    std::printf("receive: median ratio comwire/read() %.2f (goal >= 0.8), bytes lost or changed in %g of %zu runs\n",
                Median(ratios), reporter.lost["ReceiveComwire"], ours.size());
  }
  for (const auto& [name, f] : g_cpu) {
    std::printf("%s: %.0f wake-ups, %.3f ms CPU in %.2f s = %.4f %% of one core\n", name.c_str(), f.wakeups, f.cpu_ms,
                f.seconds, f.seconds > 0 ? f.cpu_ms / (f.seconds * 10) : 0);
  }
  std::printf("(goals: idle 0 wake-ups and <= 0.1 %%; time-out <= 1 %%)\n");
  if (!g_late["comwire"].empty()) {
    const double ours_late = Median(g_late["comwire"]);
    const double ref_late = Median(g_late["poll() reference"]);
    // The difference takes out what a plain poll() loop also pays for waking and scheduling.
    std::printf("silence lateness, median: comwire %.2f ms, poll() reference %.2f ms, difference %.2f ms (goal <= 2 ms)\n",
                ours_late, ref_late, ours_late - ref_late);
  }
  return 0;
}
