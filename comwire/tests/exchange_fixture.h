// A port on a test line with a scripted module on the far side, and
// the tick running at 250 % (a 500 ms silence is 200 ms of real time).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "comwire.h"
#include "line_module.h"
#include "test_support.h"

class ExchangeTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kSpeed = 250;

  void SetUp() override {
    ASSERT_TRUE(module.ok());
    gComSetTestClock(1000, kSpeed);
    ASSERT_EQ(gComOpen("COM7", 8, 0, 0, 9600, 0), 1);
  }
  void TearDown() override {
    if (script_.joinable()) script_.join();
    gComClose();
    gComSetTestClock(0, 100);
  }

  struct Step {
    uint32_t after_ms;  // ticks after the previous step (the first: after the command)
    std::string bytes;
  };
  // Plays the module: waits for `command_length` bytes, then sends each step.
  void Answer(size_t command_length, std::vector<Step> steps) {
    script_ = std::thread([this, command_length, steps] {
      received = module.Receive(command_length, 5000);
      for (const Step& s : steps) {
        gComDelay(s.after_ms);
        last_sent = gComTick();  // before the write: the port sees the byte later
        module.Send(s.bytes);
      }
    });
  }
  void Join() {
    if (script_.joinable()) script_.join();
  }

  // Sends an AT command, noting the tick just before (the time-out counts
  // from the command, not from the start of the wait).
  int Send(const std::string& command) {
    sent_at = gComTick();
    return VatroBT_CmdPk(reinterpret_cast<const uint8_t*>(command.data()),
                         static_cast<uint32_t>(command.size()));
  }

  ScopedConfigHome home;
  PtyModule module{"COM7"};
  std::string received;
  std::atomic<uint32_t> last_sent{0};
  uint32_t sent_at = 0;

 private:
  std::thread script_;
};

// The outcome of one wait.
struct Reply {
  int result = -1;
  int32_t length = -1;
  uint32_t elapsed = 0;  // ticks
  uint32_t ended = 0;    // tick at return
  std::vector<uint8_t> buffer = std::vector<uint8_t>(4096, 0);

  std::string text() const { return std::string(buffer.begin(), buffer.begin() + std::max(length, 0)); }
};

template <typename Wait>
Reply RunWait(Wait wait, int32_t seconds) {
  Reply r;
  const uint32_t start = gComTick();
  r.result = wait(r.buffer.data(), &r.length, seconds);
  r.ended = gComTick();
  r.elapsed = r.ended - start;
  return r;
}
