// Port behaviour on either system: against a pseudo-terminal on Linux, and
// against the line peer's pseudo-terminal under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "port_name.h"
#include "port_test_fixture.h"

namespace {

TEST(PortNames, WindowsDevicePathPrefixesNamesOfFiveCharacters) {
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {{"COM1", "COM1"}, {"COM9", "COM9"}, {"COM10", "\\\\.\\COM10"}, {"COM12", "\\\\.\\COM12"}};
  for (const Case& c : cases) {
    char path[50];
    comwire::WindowsDevicePath(c.name, path, sizeof path);
    EXPECT_STREQ(path, c.path);
  }
}

TEST_F(PortTest, RefusedNamesLeaveNothingOpen) {
  PrepareBrokenPorts(home);
  struct Case {
    const char* name;
    int status_after;  // with COM7 open before: a bad name changes nothing,
                       // a good name that fails has closed the open port
  } cases[] = {
      {"LPT1", 1}, {"com7", 1}, {"COM123", 1} /* too long */, {nullptr, 1},
      {"COM", 1}, {"COMAB", 1}, {"COM0", 1}, {"COM07", 1} /* no COM names */,
      {"COM42", 0} /* no link */, {"COM43", 0} /* no device */, {"COM44", 0} /* not a tty */,
  };
  for (const Case& c : cases) {
    const char* shown = c.name ? c.name : "null";
    ASSERT_EQ(Open(), 1);
    EXPECT_EQ(gComOpen(c.name, 8, 0, 0, 9600, 0), 0) << shown;
    EXPECT_EQ(gComStatus(), c.status_after) << shown;
    gComClose();
    EXPECT_EQ(gComOpen(c.name, 8, 0, 0, 9600, 0), 0) << shown;
    EXPECT_EQ(gComStatus(), 0) << shown;
  }
  EXPECT_EQ(gComClose(), 1);  // nothing open: still 1
}

TEST_F(PortTest, LineSettingsReachTheDevice) {
  const uint32_t found_baud = module.Line().baud;
  struct Case {
    uint32_t baud;
    uint8_t stop_bits;
    uint8_t flow;
    bool two_stop_bits, cts_flow, xon_xoff;
  } cases[] = {
      {9600, 0, 0, false, false, false},
      {115200, 2, 6, true, true, false},
      {19200, 1, 8, true, false, true},  // one and a half: two where there is no such setting
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    ASSERT_EQ(Open("COM7", c.flow, c.baud, c.stop_bits), 1);
    const LineState line = module.Line();
    EXPECT_EQ(line.baud, c.baud);
    EXPECT_EQ(line.two_stop_bits, c.two_stop_bits);
    EXPECT_EQ(line.cts_flow, c.cts_flow);
    EXPECT_EQ(line.xon, c.xon_xoff);
    EXPECT_EQ(line.xoff, c.xon_xoff);
    // Raw: no echo, no line editing, no CR/NL translation either way.
    EXPECT_TRUE(line.raw);
  }
  // Closing puts the line's speed back as it was found.
  gComClose();
  EXPECT_EQ(module.Line().baud, found_baud);
}

TEST_F(PortTest, EveryOpenLeavesOnePairOfThreadsAndCloseJoinsThem) {
  // A joined thread's /proc entry may outlive the join by a moment.
  auto workers_settle_at = [](int n) { return WaitUntil([n] { return WorkerThreads() == n; }, 500); };
  PtyModule second("COM8");
  ASSERT_EQ(WorkerThreads(), 0);
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(WorkerThreads(), 2);
  ASSERT_EQ(Open(), 1);  // same port again
  EXPECT_TRUE(workers_settle_at(2));
  ASSERT_EQ(Open("COM8"), 1);  // another port: the first is closed
  EXPECT_TRUE(workers_settle_at(2));
  EXPECT_EQ(gComStatus(), 1);
  EXPECT_EQ(gComClose(), 1);
  EXPECT_TRUE(workers_settle_at(0));
  EXPECT_EQ(gComStatus(), 0);
}

TEST_F(PortTest, BytesTravelBothWaysInOrder) {
  uint8_t untouched = 0xAA;
  EXPECT_EQ(gComWrite(reinterpret_cast<const uint8_t*>("x"), 1), 0);  // no port
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(gComReadByte(&untouched), 0);
  EXPECT_EQ(untouched, 0xAA);

  ASSERT_EQ(gComWrite(reinterpret_cast<const uint8_t*>("AT\r\n"), 4), 1);
  EXPECT_EQ(module.Receive(4), "AT\r\n");  // no CR/NL translation on the way out

  module.Send("12\r45");
  EXPECT_EQ(ReadAll(5), "12\r45");
  uint8_t buf[2067];
  EXPECT_EQ(gComRead(buf), 0);
}

TEST_F(PortTest, BytesLeftUnreadOnAClosedPortNeverReachTheNextOne) {
  PtyModule second("COM8");
  ASSERT_TRUE(second.ok());
  ASSERT_EQ(Open("COM7"), 1);
  const std::string stale(326, 's');
  module.Send(stale);
  // The first byte is taken; the rest must sit in the ring, not in the
  // driver (whose queue the close flushes anyway).
  uint8_t b = 0;
  ASSERT_TRUE(WaitUntil([&] { return gComReadByte(&b) == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return module.InputQueued() == 0; }));
  gComClose();

  ASSERT_EQ(Open("COM8"), 1);
  second.Send("fresh");
  EXPECT_EQ(ReadAll(5), "fresh");
  uint8_t buf[2067];
  EXPECT_EQ(gComRead(buf), 0);
}

TEST_F(PortTest, RingWrapsAroundWithoutLosingOrder) {
  ASSERT_EQ(Open(), 1);
  // Three times round the 2068-slot ring, taken a byte at a time.
  std::string sent;
  for (int i = 0; i < 3 * 2068 + 5; ++i) sent += static_cast<char>('A' + i % 23);
  std::thread sender([&] { module.Send(sent); });
  std::string got;
  WaitUntil([&] {
    uint8_t b;
    while (gComReadByte(&b)) got += static_cast<char>(b);
    return got.size() >= sent.size();
  });
  sender.join();
  EXPECT_EQ(got, sent);
}

TEST_F(PortTest, FullRingHoldsBackInsteadOfLosingBytes) {
  ASSERT_EQ(Open(), 1);
  constexpr size_t kBurst = 1 << 20;
  std::string sent(kBurst, '\0');
  for (size_t i = 0; i < kBurst; ++i) sent[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  std::thread sender([&] { module.Send(sent); });

  // Drain slowly: the ring fills between reads while the sender keeps going.
  std::string got;
  int largest = 0;
  uint8_t buf[2067];
  WaitUntil([&] {
    gComDelay(1);
    int n = gComRead(buf);
    largest = std::max(largest, n);
    got.append(reinterpret_cast<char*>(buf), n);
    return got.size() >= kBurst;
  }, 60000);
  sender.join();
  EXPECT_EQ(largest, 2067);  // the ring was full at least once
  ASSERT_EQ(got.size(), kBurst);
  EXPECT_TRUE(got == sent) << "bytes lost or reordered";
}

TEST_F(PortTest, QueuedWriteIsRefusedWhilePendingAndDroppedByClear) {
  ASSERT_EQ(Open("COM7", 8), 1);  // XON/XOFF
  // XOFF: the port must stop sending. The marker behind it shows that the
  // line discipline has acted on the XOFF.
  module.Send("\x13M");
  ASSERT_TRUE(WaitUntil([] {
    uint8_t b = 0;
    return gComReadByte(&b) == 1 && b == 'M';
  }));
  const uint8_t first[] = "first", second[] = "second", third[] = "third";
  ASSERT_EQ(gComWrite(first, 5), 1);
  // `first` is taken at once but cannot go out; `second` then waits in the slot.
  ASSERT_TRUE(WaitUntil([&] { return gComWrite(second, 6) == 1; }));
  EXPECT_EQ(gComWrite(third, 5), 0);
  gComClear();  // drops `second`, not yet taken
  module.Send("\x11");  // XON
  EXPECT_EQ(module.Receive(5), "first");
  ASSERT_EQ(gComWrite(third, 5), 1);
  EXPECT_EQ(module.Receive(6, 500), "third");
}

TEST_F(PortTest, CloseEndsAWriteTheLineHoldsBack) {
  ASSERT_EQ(Open("COM7", 8), 1);  // XON/XOFF
  module.Send("\x13M");
  ASSERT_TRUE(WaitUntil([] {
    uint8_t b = 0;
    return gComReadByte(&b) == 1 && b == 'M';
  }));
  const uint8_t held[] = "held";
  ASSERT_EQ(gComWrite(held, 4), 1);
  // Taken by TransmitThread (the slot is free again) and stuck on the XOFF.
  ASSERT_TRUE(WaitUntil([&] { return gComWrite(held, 4) == 1; }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(gComClose(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(WaitUntil([] { return WorkerThreads() == 0; }, 500));
}

TEST_F(PortTest, HungUpLineNeitherSpinsNorBreaksClose) {
  ASSERT_EQ(Open(), 1);
  module.Hangup();
  // Let the receive thread see the hang-up, then watch it for a while.
  gComDelay(100);
  const long activity = WorkerActivity();
  ASSERT_EQ(gComWrite(reinterpret_cast<const uint8_t*>("AT\r"), 3), 1);  // fails quietly
  gComDelay(300);
  EXPECT_LE(WorkerActivity() - activity, kIdleWorkerActivity);
  EXPECT_EQ(gComStatus(), 1);  // stays "open" until closed
  EXPECT_TRUE(WaitUntil([] { return gComWrite(reinterpret_cast<const uint8_t*>("x"), 1) == 1; }));
  EXPECT_EQ(gComClose(), 1);
  EXPECT_TRUE(WaitUntil([] { return WorkerThreads() == 0; }, 500));
}

}  // namespace
