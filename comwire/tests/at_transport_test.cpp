#include <string.h>

#include "exchange_fixture.h"

namespace {

using AtTest = ExchangeTest;

Reply Wait(int32_t seconds) { return RunWait(VatroBT_WaitResponse, seconds); }

// How late a wait may end: 200 ms of real time on the 250 % clock, well
// above the 75 ms stalls of this machine.
constexpr uint32_t kLate = 500;

TEST_F(AtTest, EchoIsDroppedOnlyWhenItMatchesAtItsCount) {
  struct Case {
    const char* name;
    std::string reply;
    std::string expected;
  } cases[] = {
      {"echo then reply", "AT\r\r\nOK\r\n", "OK\r\n"},
      {"no echo", "OK\r\n", "OK\r\n"},
      // The fifth byte completes the test: "AT\r" + "OK" goes, "\r\n" stays.
      {"short echo", "AT\rOK\r\n", "\r\n"},
      {"lower-case echo", "at\r\r\nOK\r\n", "at\r\r\nOK\r\n"},
  };
  FakeUi ui;  // the reply must wake a wait that sits in the UI's dispatch
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Send("AT\r"), 1);
    Answer(3, {{0, c.reply}});
    Reply r = Wait(2);
    Join();
    EXPECT_EQ(received, "AT\r");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.text(), c.expected);
    // The dropped echo's places are zero again: the text ends where the reply does.
    EXPECT_EQ(strlen(reinterpret_cast<const char*>(r.buffer.data())), c.expected.size());
    // Complete after more than 500 ms of silence, and not much more.
    EXPECT_GT(r.ended - last_sent, 500u);
    EXPECT_LT(r.ended - last_sent, 500u + kLate);
  }
}

TEST_F(AtTest, TimeOutWithoutReplySleepsInTheDispatch) {
  FakeUi ui;
  ASSERT_EQ(Send("AT\r"), 1);
  Reply r = Wait(2);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.length, 0);
  EXPECT_GT(r.ended - sent_at, 2000u);
  EXPECT_LT(r.ended - sent_at, 2000u + kLate);
  // One long dispatch up to the deadline, not a loop of short ones.
  EXPECT_GE(ui.dispatch_calls(), 1);
  EXPECT_LE(ui.dispatch_calls(), 5);
}

TEST_F(AtTest, ClockRestartsWhenTheEchoIsDropped) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int result;
    std::string reply;
    uint32_t min_elapsed;
  } cases[] = {
      // 1.5 s + 1.2 s is past the 2 s time-out from the command, not from the echo.
      {"late echo, reply 1.2 s later", {{1500, "AT\r\r\n"}, {1200, "OK\r\n"}}, 1, "OK\r\n", 3200},
      // Without a reply the time-out runs out 2 s after the echo.
      {"late echo, no reply", {{1500, "AT\r\r\n"}}, 0, "", 3500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Send("AT\r"), 1);
    Answer(3, c.steps);
    Reply r = Wait(2);
    Join();
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.text(), c.reply);
    EXPECT_GT(r.ended - sent_at, c.min_elapsed);
    EXPECT_LT(r.ended - sent_at, c.min_elapsed + kLate);
  }
}

TEST_F(AtTest, CancelEndsTheWaitWithNothing) {
  // From a UI handler running inside a wait without time-out.
  {
    FakeUi ui;
    ASSERT_EQ(Send("AT\r"), 1);
    ui.OnNextDispatch([] { VatroBT_CmdCancel(); });
    Reply r = Wait(0);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.length, 0);
  }
  // From another thread, with no UI: the wait is blocked, not polling.
  ASSERT_EQ(Send("AT\r"), 1);
  const uint32_t before = gComTick();
  std::thread canceller([] {
    gComDelay(500);
    VatroBT_CmdCancel();
  });
  Reply r = Wait(0);
  canceller.join();
  EXPECT_EQ(r.result, 0);
  EXPECT_GE(r.ended - before, 500u);

  // The flag stays up until the next command: a further wait ends at once.
  r = Wait(2);
  EXPECT_EQ(r.result, 0);
  EXPECT_LT(r.elapsed, kLate);
  // A new command clears it.
  ASSERT_EQ(Send("AT\r"), 1);
  Answer(3, {{0, "OK\r\n"}});
  EXPECT_EQ(Wait(2).result, 1);
}

TEST_F(AtTest, WaitsAndDelaysSpanTheTickWrap) {
  gComSetTestClock(0xFFFFFFFFu - 400, kSpeed);
  ASSERT_EQ(Send("AT\r"), 1);
  Answer(3, {{300, "AT\r\r\nOK\r\n"}});
  Reply r = Wait(2);
  Join();
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.text(), "OK\r\n");
  EXPECT_LT(r.ended, 2000u);  // the tick wrapped during the wait

  gComSetTestClock(0xFFFFFFFFu - 400, kSpeed);
  ASSERT_EQ(Send("AT\r"), 1);
  r = Wait(1);
  EXPECT_EQ(r.result, 0);
  EXPECT_GT(r.ended - sent_at, 1000u);
  EXPECT_LT(r.ended - sent_at, 1000u + kLate);

  gComSetTestClock(0xFFFFFFFFu - 100, kSpeed);
  const uint32_t start = gComTick();
  gComDelay(600);
  EXPECT_GE(gComTick() - start, 600u);
}

TEST_F(AtTest, DelayLetsTheUiRunAtLeastOnce) {
  FakeUi ui;
  gComDelay(0);
  EXPECT_EQ(ui.dispatch_calls(), 1);
  const uint32_t start = gComTick();
  gComDelay(400);
  EXPECT_GE(gComTick() - start, 400u);
  EXPECT_LE(ui.dispatch_calls(), 5);
}

TEST_F(AtTest, CommandDropsStaleBytesAlsoThoseHeldBackByAFullRing) {
  // 5000 unread bytes: 2067 fill the ring, the driver keeps the rest.
  module.Send(std::string(5000, 'x'));
  if (module.InputQueued() < 0) GTEST_SKIP() << "cannot look at what the line holds";
  ASSERT_TRUE(WaitUntil([&] { return module.InputQueued() == 5000 - 2067; }));
  ASSERT_EQ(Send("AT\r"), 1);
  Answer(3, {{0, "OK\r\n"}});
  Reply r = Wait(2);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.text(), "OK\r\n");
}

TEST_F(AtTest, RunawayReplyIsCutToTheBuffer) {
  // 5000 bytes without a pause: 4095 are kept, the rest dropped, and the
  // buffer's last byte is never written (the fixture's buffer is 4096 bytes).
  ASSERT_EQ(Send("ATI1\r"), 1);
  Answer(5, {{0, std::string(5000, 'x')}});
  Reply r = Wait(2);
  Join();
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.length, 4095);
  EXPECT_EQ(r.buffer[4095], 0);
}

TEST_F(AtTest, CommandsNeedAnOpenPortAndRoomInTheBuffer) {
  EXPECT_EQ(VatroBT_PollResponse(), 1);
  std::vector<uint8_t> huge(4096, 'A');
  EXPECT_EQ(VatroBT_CmdPk(huge.data(), 4096), 0);
  EXPECT_EQ(VatroBT_CmdPk(huge.data(), 2073), 0);  // longer than one queued write
  gComClose();
  EXPECT_EQ(Send("AT\r"), 0);
  EXPECT_EQ(VatroBT_PollResponse(), 1);
}

}  // namespace
