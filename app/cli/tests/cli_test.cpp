// vatrolink-cli in process against virtual modules: the commands on the
// wire (write and factory-reset send what the settings page sends), what is
// printed, and the exit codes.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "cli.h"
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
