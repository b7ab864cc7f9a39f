// Soak: many opens and exchanges against a virtual module must leave the
// process as it found it. Prints open descriptors (/proc/self/fd), threads
// and resident memory (/proc/self/status) before and after, and the growth.
//
//   soak_bench [cycles] [exchanges]     default 1000 and 10000
//
// Every cycle opens the port, exchanges one "AT" (the reply read back) and
// closes it; then one open port carries the exchanges ("ATB?", parsed as the
// pages do). The comwire clock and the module run 100 times as fast as real
// time, so the 500 ms of silence that ends a reply costs 5 ms: the run
// takes about a minute. At that speed a reply's 2 s limit is 20 ms of real
// time, which a busy machine can miss now and then: such late replies are
// counted and printed, and only a rate above 1 in 1000 fails the run. Exit
// code 1 when descriptors or threads grew, resident memory by more than
// 2 MB, or too many exchanges failed.
#include <dirent.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "at_exchange.h"
#include "comwire.h"
#include "module_steps.h"
#include "port_state.h"
#include "virtual_module.h"

namespace {

constexpr uint32_t kSpeedPercent = 10000;
constexpr char kComName[] = "COM44";

struct Usage {
  long fds = 0;
  long threads = 0;
  long rss_kb = 0;
};

long StatusField(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  }
  return -1;
}

Usage Measure() {
  Usage u;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ++u.fds;
    }
    closedir(dir);
    --u.fds;  // the listing's own descriptor
  }
  u.threads = StatusField("Threads:");
  u.rss_kb = StatusField("VmRSS:");
  return u;
}

bool OpenModulePort(OpenAttempt& attempt) {
  PortLineSettings line{};
  std::strcpy(line.portName, kComName);
  line.dataBits = 8;
  line.baudRate = 115200;
  return OpenLine(attempt, line) == 1;
}

// One open-read-close cycle: the reply to "AT" is read back whole.
bool Cycle(OpenAttempt& attempt) {
  if (!OpenModulePort(attempt)) return false;
  static const uint8_t kAt[] = "AT\r";
  uint8_t reply[4096] = {};
  int32_t length = 0;
  const bool answered = VatroBT_CmdPk(kAt, 3) == 1 && VatroBT_WaitResponse(reply, &length, 2) == 1 &&
                        std::strstr(reinterpret_cast<char*>(reply), "OK") != nullptr;
  gComClose();
  return answered;
}

void Print(const char* what, const Usage& u) {
  std::printf("%-7s fds %4ld  threads %3ld  VmRSS %7ld kB\n", what, u.fds, u.threads, u.rss_kb);
}

}  // namespace

int main(int argc, char** argv) {
  const long cycles = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  const long exchanges = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 10000;

  // A port map of our own, never the user's.
  char home[] = "/tmp/vatro-soak-XXXXXX";
  if (mkdtemp(home) == nullptr) return 2;
  setenv("XDG_CONFIG_HOME", home, 1);

  gComSetTestClock(0, kSpeedPercent);
  vmod::Options options;
  options.com_name = kComName;
  options.speed_percent = kSpeedPercent;
  options.initial.ATL = '5';  // 115200, the program's default line
  options.initial.ATC = '0';
  vmod::VirtualModule module;
  if (!module.Start(options)) {
    std::fprintf(stderr, "virtual module: %s\n", module.Error().c_str());
    return 2;
  }
  OpenAttempt attempt{};  // the soak's opens
  AtBuffers at{};         // and its exchanges

  // Warm up: the first open and exchange set up what lives for the run
  // (thread stacks, allocator arenas).
  int failures = 0;
  for (int i = 0; i < 5; ++i) failures += Cycle(attempt) ? 0 : 1;
  if (OpenModulePort(attempt)) {
    for (int i = 0; i < 20; ++i) failures += Exchange(at, "ATB", "?") == 1 ? 0 : 1;
  }
  gComClose();
  const Usage before = Measure();
  const auto start = std::chrono::steady_clock::now();

  for (long i = 0; i < cycles; ++i) failures += Cycle(attempt) ? 0 : 1;
  const Usage after_cycles = Measure();
  if (!OpenModulePort(attempt)) return 2;
  for (long i = 0; i < exchanges; ++i) failures += Exchange(at, "ATB", "?") == 1 ? 0 : 1;
  gComClose();
  const Usage after = Measure();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  module.Stop();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);

  std::printf("%ld open-read-close cycles, %ld exchanges, %d failed, %.1f s\n", cycles, exchanges, failures,
              seconds);
  Print("before", before);
  Print("cycles", after_cycles);
  Print("after", after);
  const Usage growth{after.fds - before.fds, after.threads - before.threads, after.rss_kb - before.rss_kb};
  Print("growth", growth);
  const bool flat = growth.fds <= 0 && growth.threads <= 0 && growth.rss_kb <= 2048;
  std::printf("%s\n", flat ? "flat" : "GROWS");
  const bool answered = failures * 1000L <= cycles + exchanges;
  if (!answered) std::printf("too many failed exchanges\n");
  return flat && answered ? 0 : 1;
}
