// vatrolink-cli's write at real speed against virtual modules, each figure
// against the full Save Setting measured in the same run:
//
//   FullSaveSetting   write COMn ATN=... --all: every setting with every pause
//   NameOnly          write COMn ATN=...: the dump, then the one command
//   NameAndPin        write COMn ATN=... ATP=...
//   Processes/N       N vatrolink-cli processes at once, each writing a new
//                     name to a module of its own, as `xargs -P N` runs them
//
// Counters: pct_of_full (wall time per run / the full Save Setting's, goal
// <= 15 %), vs_one_process (the wall time of N processes / one's, goal
// <= 1.1). Each run changes the name, so there is always something to send.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "virtual_module.h"

extern char** environ;

namespace {

constexpr int kModules = 8;

// The modules (slaves at the program's default line, as from a production
// line's shelf) on COM81 to COM88, in a port map of the benchmark's own.
class Modules {
 public:
  Modules() {
    dir_ = (std::filesystem::temp_directory_path() / "vatro-cli-bench-XXXXXX").string();
    if (mkdtemp(dir_.data()) == nullptr) return;
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    for (int i = 0; i < kModules; ++i) {
      vmod::Options options;
      options.com_name = Com(i);
      options.initial.ATL = '5';
      options.initial.ATC = '0';
      if (!modules_[i].Start(options)) return;
    }
    ok_ = true;
  }
  ~Modules() {
    for (vmod::VirtualModule& module : modules_) module.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  bool Ok() const { return ok_; }
  static std::string Com(int i) { return "COM" + std::to_string(81 + i); }

 private:
  std::string dir_;
  std::array<vmod::VirtualModule, kModules> modules_;
  bool ok_ = false;
};

Modules& TheModules() {
  static Modules modules;
  return modules;
}

int g_run = 0;             // makes every name new
double g_full_seconds = 0;  // per run of the full Save Setting
double g_one_process_seconds = 0;

std::string NextName() { return "ATN=Line " + std::to_string(++g_run); }

int RunInProcess(std::vector<std::string> words) {
  words.insert(words.begin(), "vatrolink-cli");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::FILE* sink = std::fopen("/dev/null", "w");
  const int code = RunCli(int(words.size()), argv.data(), sink, sink);
  std::fclose(sink);
  return code;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One in-process write per iteration; its wall time against the full one's.
void MeasureWrite(benchmark::State& state, bool full, bool pin) {
  if (!TheModules().Ok()) return state.SkipWithError("virtual modules did not start");
  double total = 0;
  for (auto _ : state) {
    std::vector<std::string> words = {"write", Modules::Com(0), NextName()};
    if (pin) words.push_back("ATP=" + std::to_string(1000 + g_run % 9000));
    if (full) words.push_back("--all");
    const auto start = std::chrono::steady_clock::now();
    const int code = RunInProcess(words);
    const double wall = Seconds(start);
    state.SetIterationTime(wall);
    total += wall;
    if (code != kExitOk) return state.SkipWithError("the write failed");
  }
  const double per_run = total / double(state.iterations());
  if (full) g_full_seconds = per_run;
  state.counters["seconds"] = per_run;
  if (g_full_seconds > 0) state.counters["pct_of_full"] = 100.0 * per_run / g_full_seconds;
}

void FullSaveSetting(benchmark::State& state) { MeasureWrite(state, true, false); }
void NameOnly(benchmark::State& state) { MeasureWrite(state, false, false); }
void NameAndPin(benchmark::State& state) { MeasureWrite(state, false, true); }

// N processes of the real program at once, each on its own module.
void Processes(benchmark::State& state) {
  if (!TheModules().Ok()) return state.SkipWithError("virtual modules did not start");
  const int n = int(state.range(0));
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int i = 0; i < n; ++i) {
      std::vector<std::string> words = {VATRO_CLI, "write", Modules::Com(i), NextName()};
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      pid_t pid = 0;
      if (posix_spawn(&pid, VATRO_CLI, &quiet, nullptr, argv.data(), environ) != 0) {
        return state.SkipWithError("cannot start vatrolink-cli");
      }
      children.push_back(pid);
    }
    bool all_ok = true;
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      all_ok = all_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const double wall = Seconds(start);
    state.SetIterationTime(wall);
    total += wall;
    if (!all_ok) return state.SkipWithError("a write failed");
  }
  posix_spawn_file_actions_destroy(&quiet);
  const double per_run = total / double(state.iterations());
  if (n == 1) g_one_process_seconds = per_run;
  state.counters["seconds"] = per_run;
  if (g_one_process_seconds > 0) state.counters["vs_one_process"] = per_run / g_one_process_seconds;
  if (g_full_seconds > 0) state.counters["pct_of_full"] = 100.0 * per_run / g_full_seconds;
}

// The full sequence first: the others are measured against it.
BENCHMARK(FullSaveSetting)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(NameOnly)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(NameAndPin)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(Processes)->Arg(1)->Arg(kModules)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
