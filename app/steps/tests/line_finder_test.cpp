// The line finder against the virtual module, which hears garbage while the
// host's line differs from its own: each line of a table is found, the
// module only ever gets "AT", the port ends closed, and a silent module is
// given up on after every line was tried.
#include <set>
#include <thread>

#include "line_finder.h"
#include "wire_fixture.h"

namespace {

using wiretest::WireFixture;

struct Tries {
  int count = 0;
  int stop_at = 0;  // 0: never stop
};

bool CountTry(void* context, int index, int total, const PortLineSettings&) {
  auto* tries = static_cast<Tries*>(context);
  EXPECT_EQ(index, tries->count + 1);
  EXPECT_EQ(total, kLineCandidateCount);
  tries->count = index;
  return tries->stop_at == 0 || index < tries->stop_at;
}

class LineFinderTest : public WireFixture {};

TEST(LineSearchOrderTest, EveryLineOnceFactoryAndDefaultFirst) {
  const LineCandidates& order = LineSearchOrder();
  std::set<std::tuple<uint32_t, int, int, int>> seen;
  for (const PortLineSettings& line : order.lines) {
    EXPECT_EQ(line.dataBits, 8);
    seen.insert({line.baudRate, line.parity, line.stopBits, line.flowFlags});
  }
  EXPECT_EQ(seen.size(), std::size_t(kLineCandidateCount));
  EXPECT_EQ(order.lines[0].baudRate, 19200u);
  EXPECT_EQ(order.lines[0].flowFlags, kFlowHandshake);
  EXPECT_EQ(order.lines[1].baudRate, 115200u);
  EXPECT_EQ(order.lines[1].flowFlags, kFlowNone);
  // Parity comes last: no line with parity before every line without.
  bool parity_seen = false;
  for (const PortLineSettings& line : order.lines) {
    if (line.parity != 0) parity_seen = true;
    if (parity_seen) {
      EXPECT_NE(line.parity, 0);
    }
  }
}

TEST_F(LineFinderTest, FindsTheModulesLineAndSendsNothingButAt) {
  struct Case {
    const char* name;
    char atl, atk, atc, atm;
    uint32_t baud;
    uint8_t stop, flow;
  } cases[] = {
      {"factory line", '2', '0', '1', '0', 19200, kStopOne, kFlowHandshake},
      {"program default", '5', '0', '0', '0', 115200, kStopOne, kFlowNone},
      {"9600 flow on", '1', '0', '1', '0', 9600, kStopOne, kFlowHandshake},
      {"38400 two stop bits", '3', '1', '0', '0', 38400, kStopTwo, kFlowNone},
      {"1200 two stop bits flow on", '*', '1', '1', '0', 1200, kStopTwo, kFlowHandshake},
      // A pseudo-terminal carries no parity: found at the same rate, no parity.
      {"57600 odd parity", '4', '0', '0', '1', 57600, kStopOne, kFlowNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings s = vmod::Settings::Factory();
    s.ATL = c.atl;
    s.ATK = c.atk;
    s.ATC = c.atc;
    s.ATM = c.atm;
    ASSERT_TRUE(StartModuleAt(0, s));
    const vmod::Settings before = Module().CurrentSettings();
    PortLineSettings found{};
    Tries tries;

    ASSERT_EQ(FindModuleLine("COM51", &found, &CountTry, &tries), LineSearchResult::kFound);

    EXPECT_STREQ(found.portName, "COM51");
    EXPECT_EQ(found.baudRate, c.baud);
    EXPECT_EQ(found.stopBits, c.stop);
    EXPECT_EQ(found.flowFlags, c.flow);
    EXPECT_EQ(found.parity, 0);
    // Tried in order: the found line is the first in the order that fits.
    const PortLineSettings& expected = LineSearchOrder().lines[tries.count - 1];
    EXPECT_EQ(expected.baudRate, c.baud);
    for (const std::string& line : Lines()) EXPECT_EQ(line, "AT");
    EXPECT_GE(Lines().size(), 1u);
    EXPECT_EQ(Module().CurrentSettings(), before);
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(session_->PortOpenFlag, 0u);
    Module().Stop();
  }
}

TEST_F(LineFinderTest, GivesUpOnASilentModuleAfterEveryLine) {
  vmod::Settings s = wiretest::DefaultLineModule();
  s.ATQ = '1';  // command responses off: "AT" gets no answer
  ASSERT_TRUE(StartModuleAt(0, s));
  Tries tries;
  PortLineSettings found{};
  const uint32_t start = gComTick();

  EXPECT_EQ(FindModuleLine("COM51", &found, &CountTry, &tries), LineSearchResult::kNothingAnswered);

  const uint32_t ticks = gComTick() - start;
  EXPECT_EQ(tries.count, kLineCandidateCount);
  EXPECT_GE(ticks, uint32_t(kLineCandidateCount) * kLineTryWindowMs);
  EXPECT_LT(ticks, 45000u);  // well under a minute
  // It understands "AT" only at its own rate, stop bits and flow control
  // (at least once per parity: a pseudo-terminal shows no parity), and
  // hears noise at every other line.
  const vmod::Transcript heard = Module().GetTranscript();
  EXPECT_GE(heard.Count("AT"), 3u);
  EXPECT_EQ(heard.Count("AT"), heard.commands.size());
  EXPECT_GT(heard.garbled, 0u);
  EXPECT_EQ(gComStatus(), 0);
}

TEST_F(LineFinderTest, StopsOnCancelAndOnItsHook) {
  ASSERT_TRUE(StartModuleAt(0, [] {
    vmod::Settings s = vmod::Settings::Factory();
    s.ATQ = '1';
    return s;
  }()));
  Tries tries;
  tries.stop_at = 3;
  EXPECT_EQ(FindModuleLine("COM51", nullptr, &CountTry, &tries), LineSearchResult::kCancelled);
  EXPECT_EQ(tries.count, 3);
  EXPECT_EQ(gComStatus(), 0);

  // From another thread, once the module has heard the second search's
  // first "AT" (a cancel before a search starts is not its cancel).
  Module().ClearTranscript();
  LineSearch search;
  std::thread canceller([this, &search] {
    EXPECT_TRUE(Module().WaitForCommand("AT", std::chrono::seconds(10)));
    search.Cancel();
  });
  Tries counted;
  EXPECT_EQ(search.Run("COM51", nullptr, &CountTry, &counted), LineSearchResult::kCancelled);
  canceller.join();
  EXPECT_LT(counted.count, kLineCandidateCount);
  EXPECT_EQ(gComStatus(), 0);
}

TEST_F(LineFinderTest, ReportsAPortThatDoesNotOpen) {
  EXPECT_EQ(FindModuleLine("COM59", nullptr), LineSearchResult::kPortError);
  gComOpenError why{};
  EXPECT_EQ(gComLastOpenError(&why), GCOM_OPEN_NO_SUCH_PORT);
}

TEST(DescribeLineTest, ReadsAsWords) {
  PortLineSettings line{};
  line.baudRate = 19200;
  line.parity = 2;
  line.stopBits = kStopTwo;
  line.flowFlags = kFlowHandshake;
  char text[64];
  DescribeLine(line, text, sizeof text);
  EXPECT_STREQ(text, "19200 8E2, flow control on");
}

}  // namespace
