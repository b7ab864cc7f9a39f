// vatrolink-cli in process against virtual modules: the commands on the
// wire (write and factory-reset send what the settings page sends), what is
// printed, and the exit codes.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "cli.h"
#include "paring_wire_cases.h"
#include "settings_file.h"
#include "wire_fixture.h"

namespace {

struct CliResult {
  int code;
  std::string out;
  std::string err;
};

std::string ReadBack(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char chunk[512];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  std::fclose(f);
  return text;
}

CliResult Cli(std::vector<std::string> words) {
  words.insert(words.begin(), "vatrolink-cli");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = RunCli(int(words.size()), argv.data(), out, err);
  return {code, ReadBack(out), ReadBack(err)};
}

std::string Describe(const CliResult& r) { return "exit " + std::to_string(r.code) + "\nout:\n" + r.out + "err:\n" + r.err; }

class CliTest : public wiretest::WireFixture {
 protected:
  // The commands after the read that every module command starts with.
  std::vector<std::string> LinesAfterRead(int index = 0) const {
    std::vector<std::string> lines = Lines(index);
    auto at = std::find(lines.begin(), lines.end(), "ATB?");
    EXPECT_NE(at, lines.end());
    if (at == lines.end()) return lines;
    ++at;
    if (at != lines.end() && *at == "ATQ1") ++at;  // a silent module goes silent again
    return {at, lines.end()};
  }
};

TEST(CliUsageTest, BadCommandLinesAreRefusedBeforeAnyPortIsOpened) {
  struct Case {
    std::vector<std::string> words;
    const char* says;
  } cases[] = {
      {{}, "no command"},
      {{"frob"}, "unknown command frob"},
      {{"read"}, "missing arguments for read"},
      {{"read", "COM5", "COM6"}, "too many arguments"},
      {{"read", "/dev/ttyUSB0"}, "not a COM name"},
      {{"read", "COM5", "--baud", "fast"}, "bad baud rate"},
      {{"read", "COM5", "--parity", "mark"}, "parity is none, odd or even"},
      {{"read", "COM5", "--stop"}, "--stop needs a value"},
      {{"read", "COM5", "--frob"}, "unknown option --frob"},
      {{"write", "COM5", "ATB=001A7D"}, "not a setting to write: ATB="},
      {{"write", "COM5", "ATN=a name far too long for the module's field"}, "ATN takes at most 31 characters"},
      {{"write", "COM5", "ATR=01"}, "ATR takes one character"},
      {{"write", "COM5", "ATN=x", "file.cfg"}, "not a setting to write: file.cfg"},
      {{"at", "COM5", "ATI\rATZ0"}, "one AT command, without line ends"},
      {{"pair", "COM5"}, "missing arguments for pair"},
      {{"pair", "COM5", "COM5"}, "vatrolink-cli: Please choose a different Port !!\n"},
      {{"pair", "COM5", "COM6", "--slave-flow", "maybe"}, "flow control is on or off, not maybe"},
      {{"read", "COM5", "--slave-baud", "9600"}, "the --slave-* options are for pair only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const CliResult r = Cli(c.words);
    EXPECT_EQ(r.code, kExitUsage) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  const CliResult help = Cli({"--help"});
  EXPECT_EQ(help.code, kExitOk);
  EXPECT_EQ(help.out, kCliUsage);
}

TEST_F(CliTest, ReadPrintsTheSettingsFileLinesAndPortsListsTheModule) {
  vmod::Settings s = wiretest::DefaultLineModule();
  s.ATN = "Desk Link";
  s.ATQ = '1';
  ASSERT_TRUE(StartModuleAt(0, s));

  const CliResult ports = Cli({"ports"});
  EXPECT_EQ(ports.code, kExitOk);
  EXPECT_NE(ports.out.find("COM51\t" + Module().SlavePath() + "\n"), std::string::npos) << ports.out;

  const CliResult r = Cli({"read", "COM51"});
  ASSERT_EQ(r.code, kExitOk) << Describe(r);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ATI1", "ATQ0", "ATB?", "ATQ1"}));
  EXPECT_NE(r.out.find("ATB=001A7DDA7113\nATC=0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ATN=Desk Link\n"), std::string::npos);
  EXPECT_NE(r.out.find("ATQ=1\n"), std::string::npos);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 16);
  EXPECT_EQ(gComStatus(), 0);
}

TEST_F(CliTest, WriteSendsWhatSaveSettingSends) {
  // The page's own transcripts for an unchanged master and a silent slave.
  struct Case {
    const char* name;
    char atr, atq;
    std::vector<std::string> lines;
  } cases[] = {
      {"master",
       '0',
       '0',
       {"ATR0", "ATO0", "ATN=Serial Adaptor", "ATP=5807", "ATD=000000000000", "ATG=00000", "ATH1", "ATE1",
        "ATX1", "ATS0", "ATL5", "ATM0", "ATK0", "ATC0", "ATQ0"}},
      {"silent slave",
       '1',
       '1',
       {"ATQ0", "ATR1", "ATN=Serial Adaptor", "ATP=5807", "ATD=000000000000", "ATG=00000", "ATH1", "ATE1",
        "ATX1", "ATS0", "ATL5", "ATM0", "ATK0", "ATC0", "ATQ1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings s = wiretest::DefaultLineModule();
    s.ATR = c.atr;
    s.ATQ = c.atq;
    ASSERT_TRUE(StartModuleAt(0, s));

    const CliResult r = Cli({"write", "COM51", "ATN=Serial Adaptor"});

    EXPECT_EQ(r.code, kExitOk) << Describe(r);
    EXPECT_EQ(LinesAfterRead(), c.lines);
    EXPECT_NE(r.err.find("vatrolink-cli: Success\n"), std::string::npos) << r.err;
    EXPECT_EQ(gComStatus(), 0);
    Module().Stop();
  }
}

TEST_F(CliTest, WriteTakesAFileOrValuesAndFollowsTheNewLine) {
  ASSERT_TRUE(StartModuleAt(0));
  ASSERT_TRUE(StartModuleAt(1));
  {
    std::ofstream file("desk.cfg");
    file << "ATN=Desk Link\nATP=1234\nATD=00-1A-7D-DA-72-01\nATB=FFFFFFFFFFFF\n";
  }
  // The same file to two modules, as a shell loop does.
  for (const char* com : {"COM51", "COM52"}) {
    SCOPED_TRACE(com);
    const CliResult r = Cli({"write", com, "desk.cfg"});
    EXPECT_EQ(r.code, kExitOk) << Describe(r);
  }
  for (int i = 0; i < 2; ++i) {
    const vmod::Settings now = Module(i).CurrentSettings();
    EXPECT_EQ(now.ATN, "Desk Link");
    EXPECT_EQ(now.ATP, "1234");
    EXPECT_EQ(now.ATD, "00-1A-7D-DA-72-01");
    EXPECT_EQ(now.ATB, wiretest::kAddresses[i]);
    EXPECT_EQ(Module(i).GetTranscript().Count("ATD=001A7DDA7201"), 1u);
  }

  // New rate, two stop bits, flow control: the steps after each run at the
  // new line, and the next run must be told it.
  const CliResult r = Cli({"write", "COM51", "ATL=1", "ATK=1", "ATC=1"});
  EXPECT_EQ(r.code, kExitOk) << Describe(r);
  EXPECT_NE(r.err.find("COM51 now at 9600 8N2, flow control on"), std::string::npos) << r.err;
  const std::vector<std::string> lines = Lines();
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"ATM0", "ATK1", "ATC1", "ATQ0"}));
  EXPECT_EQ(Module().CurrentSettings().ATL, '1');
  EXPECT_EQ(Cli({"read", "COM51"}).code, kExitNoAnswer);
  EXPECT_EQ(Cli({"read", "COM51", "--baud", "9600", "--stop", "2", "--flow", "on"}).code, kExitOk);
}

TEST_F(CliTest, FactoryResetSendsWhatTheButtonSends) {
  vmod::Settings s = wiretest::DefaultLineModule();
  s.ATQ = '1';
  s.ATN = "Old Name";
  ASSERT_TRUE(StartModuleAt(0, s));

  const CliResult r = Cli({"factory-reset", "COM51"});

  EXPECT_EQ(r.code, kExitOk) << Describe(r);
  EXPECT_EQ(LinesAfterRead(), (std::vector<std::string>{"ATQ0", "ATZ0", "ATL5", "ATR0", "ATN=VATROHOST2", "ATX0",
                                                         "ATQ1"}));
  EXPECT_NE(r.err.find("COM51 now at 115200 8N1, flow control on"), std::string::npos) << r.err;
  EXPECT_EQ(Module().CurrentSettings().ATN, "VATROHOST2");
}

TEST_F(CliTest, ExitCodesTellSilenceFromErrorFromAPortThatDoesNotOpen) {
  ASSERT_TRUE(StartModuleAt(0));
  struct Case {
    const char* name;
    const char* fault_prefix;  // nullptr: no fault
    vmod::FaultKind kind;
    std::vector<std::string> words;
    int code;
    const char* says;
  } cases[] = {
      {"at answered", nullptr, {}, {"at", "COM51", "ATB?"}, kExitOk, ""},
      {"at error", "ATX", vmod::FaultKind::kError, {"at", "COM51", "ATX9"}, kExitModuleError, ""},
      {"at silent", "ATI", vmod::FaultKind::kNoAnswer, {"at", "COM51", "ATI"}, kExitNoAnswer,
       "vatrolink-cli: ATI : Don't Response !!\n"},
      {"read silent", "ATI1", vmod::FaultKind::kNoAnswer, {"read", "COM51"}, kExitNoAnswer,
       "vatrolink-cli: ATI : Don't Response !!\nvatrolink-cli: Please. Retry Port Open\n"},
      {"write error", "ATN", vmod::FaultKind::kError, {"write", "COM51", "ATN=Other"}, kExitModuleError,
       "Command : ERROR received\nvatrolink-cli: Save Setting Fail !!\n"},
      {"reset silent", "ATZ", vmod::FaultKind::kNoAnswer, {"factory-reset", "COM51"}, kExitNoAnswer,
       "vatrolink-cli: ATZ : Don't Response !!\nvatrolink-cli: Factory Reset Fail !!\n"},
      {"no such port", nullptr, {}, {"read", "COM59"}, kExitPort, "COM59: cannot open the port"},
      {"no such file", nullptr, {}, {"write", "COM51", "missing.cfg"}, kExitPort, "missing.cfg: No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Module().ClearFaults();
    if (c.fault_prefix != nullptr) Module().ScriptFault(c.fault_prefix, {c.kind});
    const CliResult r = Cli(c.words);
    EXPECT_EQ(r.code, c.code) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  const CliResult query = Cli({"at", "COM51", "ATB?"});
  EXPECT_EQ(query.out, "00-1A-7D-DA-71-13\nOK\n");
}

// pair sends what the Device Pairing page sends when COM51 is opened as
// master, COM52 as slave, and Paring is pressed; each module then holds the
// other's address as its bonded address.
TEST_F(CliTest, PairSendsWhatTheParingPageSends) {
  using paringwire::PairWireCase;
  using paringwire::Wire;
  struct Case {
    PairWireCase wire;
    char master_atr, slave_atr;  // before the run; after it '0' and '1'
  };
  std::vector<Case> cases;
  for (const PairWireCase& c : paringwire::PairWireCases()) cases.push_back({c, '0', '1'});
  // Modules in the other role are given their side's role first, without a
  // question, as the page's open does.
  cases.push_back({{"roles swapped", '0', '0', '0', '0', {"ATI1", "ATB?", "ATR0"}, {"ATI1", "ATB?", "ATR1"},
                    {"ATD=001A7DDA7124"}, {"ATD=001A7DDA7113"}},
                   '1', '0'});
  for (const Case& c : cases) {
    const PairWireCase& w = c.wire;
    SCOPED_TRACE(w.name);
    vmod::Settings master = wiretest::DefaultLineModule();
    master.ATQ = w.master_atq;
    master.ATC = w.master_atc;
    master.ATR = c.master_atr;
    vmod::Settings slave = wiretest::DefaultLineModule();
    slave.ATQ = w.slave_atq;
    slave.ATC = w.slave_atc;
    slave.ATR = c.slave_atr;
    ASSERT_TRUE(StartModuleAt(0, master));
    ASSERT_TRUE(StartModuleAt(1, slave));
    // Each side's line is its module's: --flow for both, --slave-flow where
    // the slave's differs.
    std::vector<std::string> words = {"pair", "COM51", "COM52", "--flow", w.master_atc == '1' ? "on" : "off"};
    if (w.slave_atc != w.master_atc) {
      words.insert(words.end(), {"--slave-flow", w.slave_atc == '1' ? "on" : "off"});
    }

    const CliResult r = Cli(words);

    EXPECT_EQ(r.code, kExitOk) << Describe(r);
    EXPECT_NE(r.err.find("vatrolink-cli: Paring Success\n"), std::string::npos) << r.err;
    Wire master_wire = w.master_open;
    master_wire.insert(master_wire.end(), w.master_pair.begin(), w.master_pair.end());
    Wire slave_wire = w.slave_open;
    slave_wire.insert(slave_wire.end(), w.slave_pair.begin(), w.slave_pair.end());
    EXPECT_EQ(Lines(0), master_wire);
    EXPECT_EQ(Lines(1), slave_wire);
    // Each module was heard at its own line only.
    EXPECT_EQ(Module(0).GetTranscript().garbled, 0u);
    EXPECT_EQ(Module(1).GetTranscript().garbled, 0u);
    const vmod::Settings master_now = Module(0).CurrentSettings();
    const vmod::Settings slave_now = Module(1).CurrentSettings();
    EXPECT_EQ(master_now.ATD, wiretest::kAddresses[1]);
    EXPECT_EQ(slave_now.ATD, wiretest::kAddresses[0]);
    EXPECT_EQ(master_now.ATR, '0');
    EXPECT_EQ(slave_now.ATR, '1');
    EXPECT_EQ(master_now.ATQ, w.master_atq);
    EXPECT_EQ(slave_now.ATQ, w.slave_atq);
    EXPECT_EQ(gComStatus(), 0);
    Module(0).Stop();
    Module(1).Stop();
  }
}

TEST_F(CliTest, PairExitCodes) {
  struct Case {
    const char* name;
    char slave_atq;
    int faulty;  // module index, -1: none
    const char* fault_prefix;
    vmod::Fault fault;
    std::vector<std::string> words;
    int code;
    const char* says;
    std::vector<std::string> master_lines, slave_lines;
  } cases[] = {
      {"a silent second module", '0', 1, "AT", {.kind = vmod::FaultKind::kNoAnswer, .times = -1},
       {"pair", "COM51", "COM52"}, kExitNoAnswer,
       "vatrolink-cli: ATI : Don't Response !!\nvatrolink-cli: Please. Retry Port Open\n",
       {"ATI1", "ATB?"}, {"ATI1"}},
      // The slave is not contacted once the master has failed.
      {"the master's bond refused", '0', 0, "ATD", {.kind = vmod::FaultKind::kError},
       {"pair", "COM51", "COM52"}, kExitModuleError, "vatrolink-cli: Paring Fail\n",
       {"ATI1", "ATB?", "ATD=001A7DDA7124"}, {"ATI1", "ATB?"}},
      // The silent slave's closing "ATQ1" is answered after its bond was not.
      {"the silent slave's bond unanswered", '1', 1, "ATD", {.kind = vmod::FaultKind::kNoAnswer},
       {"pair", "COM51", "COM52"}, kExitNoAnswer,
       "vatrolink-cli: ATD : Don't Response !!\nvatrolink-cli: Paring Fail\n",
       {"ATI1", "ATB?", "ATD=001A7DDA7124"}, {"ATI1", "ATQ0", "ATB?", "ATQ1", "ATQ0", "ATD=001A7DDA7113", "ATQ1"}},
      {"no second port", '0', -1, "", {}, {"pair", "COM51", "COM59"}, kExitPort,
       "COM59: cannot open the port", {"ATI1", "ATB?"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings master = wiretest::DefaultLineModule();
    master.ATR = '0';
    vmod::Settings slave = wiretest::DefaultLineModule();
    slave.ATQ = c.slave_atq;
    ASSERT_TRUE(StartModuleAt(0, master));
    ASSERT_TRUE(StartModuleAt(1, slave));
    if (c.faulty >= 0) Module(c.faulty).ScriptFault(c.fault_prefix, c.fault);

    const CliResult r = Cli(c.words);

    EXPECT_EQ(r.code, c.code) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Paring Success"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(0), c.master_lines);
    EXPECT_EQ(Lines(1), c.slave_lines);
    EXPECT_EQ(gComStatus(), 0);
    Module(0).Stop();
    Module(1).Stop();
  }
}

TEST_F(CliTest, FindLinePrintsOptionsThatOpenTheModule) {
  ASSERT_TRUE(StartModuleAt(0, vmod::Settings::Factory()));  // 19200, flow control on
  const CliResult found = Cli({"find-line", "COM51"});
  ASSERT_EQ(found.code, kExitOk) << Describe(found);
  EXPECT_EQ(found.out, "--baud 19200 --parity none --stop 1 --flow on\n");
  EXPECT_EQ(Cli({"read", "COM51", "--baud", "19200", "--flow", "on"}).code, kExitOk);
  for (const std::string& line : Lines()) {
    if (line != "AT" && line != "ATI1" && line != "ATB?") ADD_FAILURE() << line;
  }

  Module().Stop();
  vmod::Settings silent = vmod::Settings::Factory();
  silent.ATQ = '1';
  ASSERT_TRUE(StartModuleAt(0, silent));
  const CliResult nothing = Cli({"find-line", "COM51"});
  EXPECT_EQ(nothing.code, kExitNoAnswer);
  EXPECT_NE(nothing.err.find("nothing answered"), std::string::npos) << nothing.err;
}

}  // namespace
