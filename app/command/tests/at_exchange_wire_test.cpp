// The exchange against a virtual module on a real pseudo-terminal, through
// comwire: the bytes on the line, the echo, silence, ERROR and the dump.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <string>

#include "at_exchange.h"
#include "at_reply_parser.h"
#include "command_test_support.h"
#include "comwire.h"
#include "module_settings.h"
#include "virtual_module.h"

namespace {

using namespace std::chrono_literals;

// 2.5 times real time keeps the 500 ms silence window at 200 ms real.
constexpr uint32_t kSpeed = 250;
// Starts just before the 32-bit tick wraps, so every wait crosses the wrap.
constexpr uint32_t kStartTick = 0xFFFFFE00u;

class AtExchangeWireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A port map of our own, away from the user's and other tests'.
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    gComSetTestClock(kStartTick, kSpeed);
    StartModule(vmod::Settings::Factory());
  }
  void TearDown() override {
    gComClose();
    module.Stop();
    gComSetTestClock(0, 100);
    ::unsetenv("XDG_CONFIG_HOME");
  }

  void StartModule(const vmod::Settings& initial) {
    vmod::Options options;
    options.initial = initial;
    options.speed_percent = kSpeed;
    ASSERT_TRUE(module.Start(options)) << module.Error();
    const uint8_t flow = initial.ATC == '1' ? 6 : 0;
    ASSERT_EQ(gComOpen(module.ComName().c_str(), 8, 0, 0, vmod::BaudOfCode(initial.ATL), flow), 1);
  }

  std::string Response() const {
    return {at.ResponseText(), static_cast<std::size_t>(at.AtResponseLength)};
  }
  int Parse(char* destination, int32_t* length) { return ParseAtResponse(at, &dump, destination, length); }

  TempCurrentDirectory home;
  RecordingHostUi ui;
  vmod::VirtualModule module;
  AtBuffers at{};
  ModuleSettings dump{};  // where a settings dump goes
};

TEST_F(AtExchangeWireTest, QuerySendsExactBytesAndGetsTheReplyWithoutEcho) {
  ASSERT_EQ(SendAtCommand(at, "ATB", "?"), 1);
  EXPECT_EQ(at.AtCommandLength, 5);
  EXPECT_EQ(module.GetTranscript().bytes, "ATB?\r");
  EXPECT_EQ(Response(), "00-1A-7D-DA-71-13\r\nOK\r\n");  // the module echoes: removed

  char value[kAtReplyCapacity] = {};
  int32_t length = 0;
  ASSERT_EQ(Parse(value, &length), 1);
  EXPECT_STREQ(value, "00-1A-7D-DA-71-13");
  EXPECT_EQ(length, 17);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(AtExchangeWireTest, TextGoesOutAsGivenAndTheReplyWaits) {
  SendAtText(at, "ATQ", "0\r");
  EXPECT_EQ(at.AtCommandLength, 5);
  EXPECT_EQ(at.AtResponseLength, 0);  // no wait inside
  ASSERT_TRUE(module.WaitForCommand("ATQ0", 2s));
  ASSERT_EQ(WaitAtResponse(at), 1);
  EXPECT_EQ(Response(), "OK\r\n");

  // An empty argument: the verb and the carriage return only.
  ASSERT_EQ(SendAtCommand(at, "AT", ""), 1);
  EXPECT_EQ(module.GetTranscript().bytes, "ATQ0\rAT\r");
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(AtExchangeWireTest, DumpReachesTheGivenRecord) {
  vmod::Settings on_module = vmod::Settings::Factory();
  on_module.ATN = "Wire Test Module";
  on_module.ATD = "00-11-22-33-44-55";
  on_module.ATG = "00060";
  on_module.ATP = "24680";
  on_module.ATQ = '1';
  on_module.ATR = '0';
  on_module.ATS = '7';
  module.SetSettings(on_module);

  std::strcpy(dump.ATB, "KEEP");
  ASSERT_EQ(SendAtCommand(at, "ATI", "1"), 1);
  char rest[kAtReplyCapacity] = {};
  int32_t length = 0;
  ASSERT_EQ(Parse(rest, &length), 1);
  EXPECT_GT(length, 0);

  EXPECT_STREQ(dump.ATB, "KEEP");  // the dump never sets the address
  EXPECT_STREQ(dump.ATN, "Wire Test Module");
  EXPECT_STREQ(dump.ATD, "001122334455");
  EXPECT_STREQ(dump.ATG, "00060");
  EXPECT_STREQ(dump.ATP, "24680");
  const char expected_chars[] = {on_module.ATC, on_module.ATE, on_module.ATH, on_module.ATK,
                                 on_module.ATL, on_module.ATM, on_module.ATO, on_module.ATQ,
                                 on_module.ATR, on_module.ATS, on_module.ATX};
  const char got_chars[] = {dump.ATC, dump.ATE, dump.ATH,
                            dump.ATK, dump.ATL, dump.ATM,
                            dump.ATO, dump.ATQ, dump.ATR,
                            dump.ATS, dump.ATX};
  EXPECT_EQ(std::string(got_chars, sizeof got_chars),
            std::string(expected_chars, sizeof expected_chars));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(AtExchangeWireTest, SilenceShowsTheCommandAlone) {
  module.ScriptFault("ATB?", {vmod::FaultKind::kNoAnswer});
  EXPECT_EQ(SendAtCommand(at, "ATB", "?"), 0);
  ASSERT_EQ(ui.Texts(), std::vector<std::string>{" ATB : Don't Response !! "});
  EXPECT_EQ(ui.boxes[0].icon, MessageIcon::None);

  // The bare wait stays quiet.
  module.ScriptFault("ATQ", {vmod::FaultKind::kNoAnswer});
  SendAtText(at, "ATQ", "0\r");
  EXPECT_EQ(WaitAtResponse(at), 0);
  EXPECT_EQ(ui.boxes.size(), 1u);

  // With the port closed nothing goes out and the reply never comes.
  gComClose();
  EXPECT_EQ(SendAtCommand(at, "ATR", "0"), 0);
  EXPECT_EQ(ui.Texts().back(), " ATR : Don't Response !! ");
}

TEST_F(AtExchangeWireTest, BadRepliesNameTheWholeLine) {
  module.ScriptFault("ATN", {vmod::FaultKind::kError});
  module.ScriptFault("ATR", {vmod::FaultKind::kGarbage});
  char value[kAtReplyCapacity] = {};
  int32_t length = 0;

  ASSERT_EQ(SendAtCommand(at, "ATN", "=VATROHOST2"), 1);
  EXPECT_EQ(Parse(value, &length), 0);
  ASSERT_EQ(SendAtCommand(at, "ATR", "0"), 1);
  EXPECT_EQ(Parse(value, &length), 0);

  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{" ATN=VATROHOST2\r Command : ERROR received ",
                                                  " ATR0\r Response  Error !! "}));
  EXPECT_EQ(length, 0);
}

TEST_F(AtExchangeWireTest, OverLongValueIsCutToTheCallersBuffer) {
  module.ScriptFault("ATB?", {vmod::FaultKind::kOverLong, 0, 3000});
  ASSERT_EQ(SendAtCommand(at, "ATB", "?"), 1);
  EXPECT_EQ(at.AtResponseLength, 3000 + 6);  // value, CR LF, OK CR LF
  char value[kAtReplyCapacity];
  std::memset(value, 0, sizeof value);
  int32_t length = 0;
  ASSERT_EQ(Parse(value, &length), 1);
  EXPECT_EQ(length, static_cast<int32_t>(kAtReplyCapacity - 1));
  EXPECT_EQ(std::strlen(value), kAtReplyCapacity - 1);
}

// The pause keeps the program's messages flowing, also for 0 ms.
TEST(DelayWithMessagesTest, DispatchesWhileItWaits) {
  struct Counter {
    int calls = 0;
  } counter;
  gComSetDispatch(
      [](void* ctx, uint32_t) {
        ++static_cast<Counter*>(ctx)->calls;
        return 0;
      },
      [](void*) {}, &counter);
  gComSetTestClock(kStartTick, kSpeed);

  DelayWithMessages(0);
  EXPECT_GE(counter.calls, 1);

  const uint32_t start = gComTick();
  DelayWithMessages(1000);
  EXPECT_GE(static_cast<uint32_t>(gComTick() - start), 1000u);  // across the wrap
  EXPECT_GE(counter.calls, 2);

  gComSetDispatch(nullptr, nullptr, nullptr);
  gComSetTestClock(0, 100);
}

}  // namespace
