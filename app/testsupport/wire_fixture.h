// Fixture of the window-free steps' tests: virtual modules on real
// pseudo-terminals under COM names of a port map of the test's own, and
// comwire's clock at 250 % so the modules' pauses run faster, and the steps'
// designed pauses passed at once (pause_skip.h).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "module_rig.h"
#include "session.h"

namespace wiretest {

using testclock::kSpeed;
using testsupport::DefaultLineModule;
using testsupport::kAddresses;
inline constexpr int kMaxModules = 2;
inline constexpr const char* kComNames[kMaxModules] = {"COM51", "COM52"};

class WireFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vatro-steps-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    testsupport::ResetProgramState(0xFFFF0000u);
  }
  void TearDown() override {
    testsupport::StopModulesAndPort(modules_);
    std::filesystem::current_path(previous_dir_);
    ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  bool StartModuleAt(int index, const vmod::Settings& initial = DefaultLineModule()) {
    return testsupport::StartModule(modules_[index],
                                    testsupport::ModuleOptions(kComNames[index], index, initial));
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
