// Fixture of the window-free steps' tests: virtual modules on real
// pseudo-terminals under COM names of a port map of the test's own, and
// comwire's clock at 250 % so the modules' pauses run faster, and the steps'
// designed pauses passed at once (pause_skip.h).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "comwire.h"
#include "module_settings.h"
#include "pause_skip.h"
#include "session.h"
#include "virtual_module.h"

namespace wiretest {

using testclock::kSpeed;
inline constexpr int kMaxModules = 2;
inline constexpr const char* kComNames[kMaxModules] = {"COM51", "COM52"};
inline constexpr const char* kAddresses[kMaxModules] = {"00-1A-7D-DA-71-13", "00-1A-7D-DA-71-24"};

// The program's default line on a module that otherwise holds its factory values.
inline vmod::Settings DefaultLineModule() {
  vmod::Settings s = vmod::Settings::Factory();
  s.ATL = '5';
  s.ATC = '0';
  return s;
}

class WireFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vatro-steps-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    gComSetTestClock(0xFFFF0000u, kSpeed);
    std::memset(&CurrentSettings, 0, sizeof CurrentSettings);
  }
  void TearDown() override {
    gComClose();
    for (vmod::VirtualModule& module : modules_) module.Stop();
    gComSetTestClock(0, 100);
    std::filesystem::current_path(previous_dir_);
    ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  bool StartModuleAt(int index, const vmod::Settings& initial = DefaultLineModule()) {
    vmod::Options options;
    options.com_name = kComNames[index];
    options.address = kAddresses[index];
    options.initial = initial;
    options.speed_percent = kSpeed;
    const bool started = modules_[index].Start(options);
    EXPECT_TRUE(started) << modules_[index].Error();
    return started;
  }
  vmod::VirtualModule& Module(int index = 0) { return modules_[index]; }
  std::vector<std::string> Lines(int index = 0) const { return modules_[index].GetTranscript().Lines(); }

  std::filesystem::path dir_;
  std::filesystem::path previous_dir_;
  std::array<vmod::VirtualModule, kMaxModules> modules_;
  testclock::PauseSkip pause_skip_;
  Session own_session_;  // the steps' session
  Session* session_ = &own_session_;
};

}  // namespace wiretest
