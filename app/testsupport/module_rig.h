// What every fixture with virtual modules shares: the modules' addresses and
// their default line, a module started under a COM name of the test's own at
// the test clock's speed, and the library state a test starts from and
// leaves behind (comwire's clock and port).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "comwire.h"
#include "pause_skip.h"
#include "virtual_module.h"

namespace testsupport {

using testclock::kSpeed;
// Addresses of the modules a test may start, by index.
inline constexpr int kMaxModules = 3;
inline constexpr const char* kAddresses[kMaxModules] = {"00-1A-7D-DA-71-13", "00-1A-7D-DA-71-24",
                                                        "00-1A-7D-DA-71-35"};

// The program's default line (115200, no parity, one stop bit, no flow
// control) on a module that otherwise holds its factory values.
inline vmod::Settings DefaultLineModule() {
  vmod::Settings s = vmod::Settings::Factory();
  s.ATL = '5';
  s.ATC = '0';
  return s;
}

// Options of module `index` under `com_name` at the test speed.
inline vmod::Options ModuleOptions(const char* com_name, int index, const vmod::Settings& initial) {
  vmod::Options options;
  options.com_name = com_name;
  options.address = kAddresses[index];
  options.initial = initial;
  options.speed_percent = kSpeed;
  return options;
}

// Starts `module`; false (with the reason in the test's output) when it did
// not start.
inline bool StartModule(vmod::VirtualModule& module, const vmod::Options& options) {
  const bool started = module.Start(options);
  EXPECT_TRUE(started) << module.Error();
  return started;
}

// The state a test starts from: comwire's clock at `start_tick`, running at
// the test speed. The program's own state is the test's session.
inline void ResetProgramState(uint32_t start_tick) { gComSetTestClock(start_tick, kSpeed); }

// What a test leaves behind: the port closed, the modules stopped, comwire's
// clock real again.
template <class Modules>
void StopModulesAndPort(Modules& modules) {
  gComClose();
  for (vmod::VirtualModule& module : modules) module.Stop();
  gComSetTestClock(0, 100);
}

}  // namespace testsupport
