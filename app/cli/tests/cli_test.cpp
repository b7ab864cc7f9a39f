// vatrolink-cli in process against virtual modules: the commands on the
// wire (write and factory-reset send what the settings page sends), what is
// printed, and the exit codes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli.h"
#include "paring_wire_cases.h"
#include "settings_file.h"
#include "wire_fixture.h"

namespace {

// What one in-process run gives back: the exit code and all that was written to standard output
// and standard error.
struct CliResult {
  int code;
  std::string out;
  std::string err;
};

// Rewinds the temporary file that RunCli wrote to, reads all of it in 512-byte chunks, then closes
// it.
std::string ReadBack(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char chunk[512];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  std::fclose(f);
  return text;
}

// Runs a command line in process. The program name goes in as argv[0], and argv ends with a null
// pointer, as main's does. The pointers point into words, which lives until the call returns.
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

// Text for assertion failures: the exit code and both streams.
std::string Describe(const CliResult& r) { return "exit " + std::to_string(r.code) + "\nout:\n" + r.out + "err:\n" + r.err; }

class CliTest : public wiretest::WireFixture {
 protected:
  // The commands after the read that every module command starts with
  // (write reads the dump alone).
  std::vector<std::string> LinesAfterRead(int index = 0) const {
    // The opening read ends at "ATB?". A write reads the dump alone and sends no "ATB?", so the
    // lines after "ATI1" are taken instead. If neither is there, the test fails and every line is
    // returned.
    std::vector<std::string> lines = Lines(index);
    auto at = std::find(lines.begin(), lines.end(), "ATB?");
    if (at == lines.end()) {
      at = std::find(lines.begin(), lines.end(), "ATI1");
      EXPECT_NE(at, lines.end());
      if (at == lines.end()) return lines;
      return {at + 1, lines.end()};
    }
    ++at;
    if (at != lines.end() && *at == "ATQ1") ++at;  // a silent module goes silent again
    return {at, lines.end()};
  }
  // Ticks between command `from` and the next one at module `index`.
  uint32_t GapAfter(const std::string& from, int index = 0) const {
    // A command with nothing after it fails the test and counts as 0 ticks, so the checks that
    // follow still run.
    const std::optional<uint32_t> gap = modules_[index].GetTranscript().GapAfter(from);
    if (!gap) ADD_FAILURE() << "no command after " << from;
    return gap.value_or(0);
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
      {{"read", "COM0"}, "not a COM name"},
      {{"read", "COM07"}, "not a COM name"},
      {{"read", "COM5", "--baud", "fast"}, "baud rate is one of 1200 2400 4800 9600 19200 38400 57600 115200"},
      {{"read", "COM5", "--baud", "14400"}, "baud rate is one of"},
      {{"read", "COM5", "--baud", "230400"}, "baud rate is one of"},
      {{"pair", "COM5", "COM6", "--slave-baud", "0"}, "baud rate is one of"},
      {{"read", "COM5", "--line", "fast"}, "--line takes auto"},
      {{"read", "COM5", "--line", "auto", "--baud", "9600"}, "--line auto finds the line"},
      {{"find-line", "COM5", "--line", "auto"}, "--line auto is for commands that open a port"},
      {{"at", "COM5", "ATI", "--json"}, "--json is for read and write: at has no JSON output"},
      {{"factory-reset", "COM5", "--json"}, "--json is for read and write"},
      {{"pair", "COM5", "COM6", "--json"}, "--json is for read and write"},
      {{"ports", "--json"}, "--json is for read and write"},
      {{"read", "COM5", "--all"}, "--all and --changed are for write only"},
      {{"write", "COM5", "ATN=x", "--all", "--changed"}, "not both"},
      {{"read", "COM5", "--parity", "mark"}, "parity is none, odd or even"},
      {{"read", "COM5", "--stop"}, "--stop needs a value"},
      {{"read", "COM5", "--frob"}, "unknown option --frob"},
      {{"write", "COM5", "ATN=x", "file.cfg"}, "not a setting to write: file.cfg"},
      {{"write", "COM5", "ATY=1"}, "not a setting to write: ATY=1"},
      {{"write", "COM5", "a.cfg", "b.cfg"}, "write takes one settings file, or KEY=value words"},
      {{"at", "COM5", "ATI\rATZ0"}, "one AT command, without line ends"},
      {{"pair", "COM5"}, "missing arguments for pair"},
      {{"pair", "COM5", "COM5"}, "vatrolink-cli: Please choose a different Port !!\n"},
      {{"pair", "COM5", "COM6", "--slave-flow", "maybe"}, "flow control is on or off, not maybe"},
      {{"read", "COM5", "--slave-baud", "9600"}, "the --slave-* options are for pair only"},
  };
  // Each case must exit with kExitUsage, show its complaint on standard error, and print nothing
  // on standard output. The "pair COM5 COM5" case expects a whole line, prefix included.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const CliResult r = Cli(c.words);
    EXPECT_EQ(r.code, kExitUsage) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The one successful case: the usage text goes to standard output.
  const CliResult help = Cli({"--help"});
  EXPECT_EQ(help.code, kExitOk);
  EXPECT_EQ(help.out, kCliUsage);
}

TEST_F(CliTest, ReadPrintsTheSettingsFileLinesAndPortsListsTheModule) {
  vmod::Settings s = wiretest::DefaultLineModule();
  s.ATN = "Desk Link";
  // A silent module, so the read is wrapped in "ATQ0" ... "ATQ1".
  s.ATQ = '1';
  ASSERT_TRUE(StartModuleAt(0, s));

  const CliResult ports = Cli({"ports"});
  EXPECT_EQ(ports.code, kExitOk);
  // ports prints the COM name, a tab and the module's device path.
  EXPECT_NE(ports.out.find("COM51\t" + Module().SlavePath() + "\n"), std::string::npos) << ports.out;

  const CliResult r = Cli({"read", "COM51"});
  ASSERT_EQ(r.code, kExitOk) << Describe(r);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ATI1", "ATQ0", "ATB?", "ATQ1"}));
  EXPECT_NE(r.out.find("ATB=001A7DDA7113\nATC=0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ATN=Desk Link\n"), std::string::npos);
  EXPECT_NE(r.out.find("ATQ=1\n"), std::string::npos);
  // 16 lines of "KEY=value", one for each setting the read prints.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 16);
  EXPECT_EQ(gComStatus(), 0);
}

// Appends b to a copy of a, to build expected transcripts.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// --all sends what Save Setting sends, after a read of the dump alone.
TEST_F(CliTest, WriteAllSendsWhatSaveSettingSends) {
  // The page's own transcripts for an unchanged master and a silent slave.
  struct Case {
    // After the dump's "ATI1", the master's sequence includes ATO0 and ends on ATQ0. The silent
    // slave's starts with ATQ0, has no ATO, and ends with ATQ1.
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

    // The one value given equals the module's name, so everything sent comes from --all.
    const CliResult r = Cli({"write", "COM51", "ATN=Serial Adaptor", "--all"});

    EXPECT_EQ(r.code, kExitOk) << Describe(r);
    EXPECT_EQ(Lines(), std::vector<std::string>{"ATI1"} + c.lines);
    EXPECT_NE(r.err.find("vatrolink-cli: Success\n"), std::string::npos) << r.err;
    EXPECT_EQ(gComStatus(), 0);
    // Stopped so that the next case can start module 0 again.
    Module().Stop();
  }
}

TEST_F(CliTest, WriteTakesAFileOrValuesAndFollowsTheNewLine) {
  ASSERT_TRUE(StartModuleAt(0));
  ASSERT_TRUE(StartModuleAt(1));
  {
    // The file's ATB line is skipped, so each module keeps its own address, as the checks below
    // show.
    std::ofstream file("desk.cfg");
    file << "ATN=Desk Link\nATP=1234\nATD=00-1A-7D-DA-72-01\nATB=FFFFFFFFFFFF\n";
  }
  // The same file to two modules, as a shell loop does.
  for (const char* com : {"COM51", "COM52"}) {
    SCOPED_TRACE(com);
    // The same file to both modules; each run reads it again.
    const CliResult r = Cli({"write", com, "desk.cfg"});
    EXPECT_EQ(r.code, kExitOk) << Describe(r);
  }
  for (int i = 0; i < 2; ++i) {
    const vmod::Settings now = Module(i).CurrentSettings();
    EXPECT_EQ(now.ATN, "Desk Link");
    EXPECT_EQ(now.ATP, "1234");
    EXPECT_EQ(now.ATD, "00-1A-7D-DA-72-01");
    EXPECT_EQ(now.ATB, wiretest::kAddresses[i]);
    // The dashed address in the file goes on the wire once, as 12 digits.
    EXPECT_EQ(Module(i).GetTranscript().Count("ATD=001A7DDA7201"), 1u);
  }

  // A file keeps Save Setting's whole sequence.
  EXPECT_EQ(Module(1).GetTranscript().commands.size(), 15u);  // the dump, then 14 for a slave

  // New rate, two stop bits, flow control: the steps after each run at the
  // new line, and the next run must be told it.
  Module().ClearTranscript();
  // Given out of order, these are sent in Save Setting's order: ATL, ATK, ATC.
  const CliResult r = Cli({"write", "COM51", "ATL=1", "ATK=1", "ATC=1"});
  EXPECT_EQ(r.code, kExitOk) << Describe(r);
  EXPECT_NE(r.err.find("COM51 now at 9600 8N2, flow control on"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ATI1", "ATL1", "ATK1", "ATC1"}));
  // No garbled commands means each one arrived at the line the module listened at, so the port
  // followed every change.
  EXPECT_EQ(Module().GetTranscript().garbled, 0u);
  EXPECT_EQ(Module().CurrentSettings().ATL, '1');
  // The default options no longer reach the module; the new ones do.
  EXPECT_EQ(Cli({"read", "COM51"}).code, kExitNoAnswer);
  EXPECT_EQ(Cli({"read", "COM51", "--baud", "9600", "--stop", "2", "--flow", "on"}).code, kExitOk);
}

// Every value is checked before the port is opened: a bad one exits 64
// naming the key and what it takes, and the module hears nothing.
TEST_F(CliTest, BadValuesAndUnusableFilesSendNothing) {
  ASSERT_TRUE(StartModuleAt(0));
  // A directory opens as a file and then fails on read.
  std::filesystem::create_directory("folder.cfg");
  { std::ofstream("empty.cfg"); }
  { std::ofstream("nosettings.cfg") << "# desk modules\nATB=001A7DDA7113\nhello\n"; }
  { std::ofstream("badvalue.cfg") << "ATN=Desk\nATC=x\n"; }
  // The cases cover one bad value among good ones, every text field's limits, ATB given by hand,
  // and files that are empty, hold no settings, or cannot be opened or read.
  struct Case {
    std::vector<std::string> words;
    int code;
    const char* says;
  } cases[] = {
      {{"write", "COM51", "ATL=3", "ATC=x"}, kExitUsage, "ATC takes 0 (flow control off) or 1 (on), not \"x\""},
      {{"write", "COM51", "ATL=6"}, kExitUsage, "ATL takes * 1200, # 2400, 0 4800, 1 9600, 2 19200"},
      {{"write", "COM51", "ATN=Desk\rATR1"}, kExitUsage, "ATN takes 1 to 31 printable characters without a comma"},
      {{"write", "COM51", "ATN="}, kExitUsage, "ATN takes 1 to 31"},
      {{"write", "COM51", "ATN=" + std::string(32, 'n')}, kExitUsage, "ATN takes 1 to 31"},
      {{"write", "COM51", "ATP=12ab"}, kExitUsage, "ATP takes 1 to 8 digits"},
      {{"write", "COM51", "ATD=00-1A-7D"}, kExitUsage, "ATD takes 12 hexadecimal digits"},
      {{"write", "COM51", "ATG=123456"}, kExitUsage, "ATG takes 1 to 5 digits"},
      {{"write", "COM51", "ATR=01"}, kExitUsage, "ATR takes 0 (master) or 1 (slave)"},
      {{"write", "COM51", "ATB=001A7DDA7113"}, kExitUsage, "ATB takes nothing: it is the module's own address"},
      {{"write", "COM51", "badvalue.cfg"}, kExitUsage, "badvalue.cfg: ATC takes 0"},
      {{"write", "COM51", "empty.cfg"}, kExitUsage, "empty.cfg: no settings lines"},
      {{"write", "COM51", "nosettings.cfg"}, kExitUsage, "nosettings.cfg: no settings lines"},
      {{"write", "COM51", "folder.cfg"}, kExitPort, "folder.cfg: Is a directory"},
      // A file that opens and cannot be read, whoever runs the test.
      {{"write", "COM51", "/proc/self/mem"}, kExitPort, "/proc/self/mem: Input/output error"},
      {{"write", "COM51", "missing.cfg"}, kExitPort, "missing.cfg: No such file or directory"},
  };
  // Each case must exit with its code, name the problem on standard error and print nothing on
  // standard output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const CliResult r = Cli(c.words);
    EXPECT_EQ(r.code, c.code) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Empty bytes mean no case reached the module, not even with the opening read.
    EXPECT_EQ(Module().GetTranscript().bytes, "");
  }
}

// KEY=value sends only the settings that differ from the module's, in Save
// Setting's order with the pauses and reopens they need; --all and a file
// send everything, and the module ends the same either way.
TEST_F(CliTest, WriteSendsOnlyChangedSettings) {
  // Each case runs on two identical slaves: COM51 gets only the given values, and COM52 gets them
  // with --all.
  struct Case {
    const char* name;
    char atq;  // the module's before the run
    std::vector<std::string> values;
    std::vector<std::string> wire;  // after the dump
    std::vector<std::string> read_line;  // the options that reach the module afterwards
    bool role_change = false;
  } cases[] = {
      {"name only", '0', {"ATN=Desk Link"}, {"ATN=Desk Link"}, {}},
      {"PIN and name", '0', {"ATP=1234", "ATN=Desk Link"}, {"ATN=Desk Link", "ATP=1234"}, {}},
      {"a value the module holds", '0', {"ATN=Serial Adaptor", "ATD=00-00-00-00-00-00"}, {}, {}},
      {"an address in small letters", '0', {"ATD=00-1a-7d-da-72-01"}, {"ATD=001A7DDA7201"}, {}},
      {"a silent module", '1', {"ATN=Desk Link"}, {"ATQ0", "ATN=Desk Link", "ATQ1"}, {}},
      {"rate and stop bits: the port follows", '0', {"ATK=1", "ATL=1"}, {"ATL1", "ATK1"},
       {"--baud", "9600", "--stop", "2"}},
      {"role: its pause", '0', {"ATN=Desk Link", "ATR=0"}, {"ATR0", "ATN=Desk Link"}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings s = wiretest::DefaultLineModule();  // a slave
    s.ATQ = c.atq;
    ASSERT_TRUE(StartModuleAt(0, s));
    ASSERT_TRUE(StartModuleAt(1, s));

    std::vector<std::string> changed = {"write", "COM51"};
    changed.insert(changed.end(), c.values.begin(), c.values.end());
    std::vector<std::string> all = changed;
    all[1] = "COM52";
    all.push_back("--all");
    // The changed-only run and the full run, each on its own port.
    const CliResult r = Cli(changed);
    const CliResult full = Cli(all);

    EXPECT_EQ(r.code, kExitOk) << Describe(r);
    EXPECT_EQ(full.code, kExitOk) << Describe(full);
    EXPECT_EQ(Lines(0), std::vector<std::string>{"ATI1"} + c.wire);
    EXPECT_EQ(Module(0).GetTranscript().garbled, 0u);
    // The dump and Save Setting's 14 commands for a slave, 15 for a master
    // or a silent module.
    EXPECT_EQ(Module(1).GetTranscript().commands.size(), c.role_change || c.atq == '1' ? 16u : 15u);
    if (c.wire.empty()) {
      EXPECT_NE(r.err.find("COM51: nothing to change"), std::string::npos) << r.err;
    }
    if (c.role_change) {
      // A role change to master is followed by a pause of at least 4000 ticks before the next
      // command.
      EXPECT_GE(GapAfter("ATR0"), 4000u);
    }
    // Read back: both modules hold the same.
    vmod::Settings changed_now = Module(0).CurrentSettings();
    vmod::Settings full_now = Module(1).CurrentSettings();
    // The two modules have different addresses, so ATB is copied over before the rest is compared.
    changed_now.ATB = full_now.ATB;
    EXPECT_TRUE(changed_now == full_now);
    std::vector<std::string> read = {"read", "COM51"};
    read.insert(read.end(), c.read_line.begin(), c.read_line.end());
    // The read with the case's options shows the module listens where the run left it.
    EXPECT_EQ(Cli(read).code, kExitOk);
    Module(0).Stop();
    Module(1).Stop();
  }
}

// A failure half-way says what the module took, what it did not, and the
// options that reach it now; with --json as one object on standard output.
TEST_F(CliTest, AFailureHalfWayTellsWhereTheModuleStands) {
  // Each case scripts one fault, then checks the JSON report, the stderr lines and a read at the
  // options the report gives.
  struct Case {
    const char* name;
    const char* fault;
    vmod::FaultKind kind;
    std::vector<std::string> words;
    int code;
    const char* json;
    std::vector<std::string> reach;  // options that reach the module afterwards
  } cases[] = {
      {"ERROR after a rate change", "ATM", vmod::FaultKind::kError,
       {"write", "COM51", "ATN=Desk", "ATM=2", "ATL=1", "--json"}, kExitModuleError,
       "{\"port\": \"COM51\", \"result\": \"failed\", \"exit\": 2, \"acknowledged\": [\"ATN\", \"ATL\"], "
       "\"failed\": \"ATM\", \"not_sent\": [], \"line\": \"--baud 9600 --parity none --stop 1 --flow off\"}\n",
       {"--baud", "9600"}},
      {"silence in the full sequence", "ATN", vmod::FaultKind::kNoAnswer,
       {"write", "COM51", "ATN=Desk", "--all", "--json"}, kExitNoAnswer,
       "{\"port\": \"COM51\", \"result\": \"failed\", \"exit\": 1, \"acknowledged\": [\"ATR\"], "
       "\"failed\": \"ATN\", \"not_sent\": [\"ATP\", \"ATD\", \"ATG\", \"ATH\", \"ATE\", \"ATX\", \"ATS\", "
       "\"ATL\", \"ATM\", \"ATK\", \"ATC\", \"ATQ\"], "
       "\"line\": \"--baud 115200 --parity none --stop 1 --flow off\"}\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StartModuleAt(0));
    // The fault is scripted for commands starting with the given prefix: ATM answered with ERROR,
    // or ATN left unanswered.
    Module().ScriptFault(c.fault, {c.kind});
    const CliResult r = Cli(c.words);
    EXPECT_EQ(r.code, c.code) << Describe(r);
    EXPECT_EQ(r.out, c.json);
    // The options expected in the "listens at" line: 9600 when ATL was acknowledged before the
    // failure, and the default 115200 otherwise.
    const std::string options = c.reach.empty() ? "--baud 115200 --parity none --stop 1 --flow off"
                                                : "--baud 9600 --parity none --stop 1 --flow off";
    EXPECT_NE(r.err.find("vatrolink-cli: Save Setting Fail !!\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vatrolink-cli: COM51 listens at " + options + "\n"), std::string::npos) << r.err;
    std::vector<std::string> read = {"read", "COM51"};
    read.insert(read.end(), c.reach.begin(), c.reach.end());
    // A read at the reported options must succeed.
    EXPECT_EQ(Cli(read).code, kExitOk);
    Module().Stop();
  }
  // The same report in words.
  ASSERT_TRUE(StartModuleAt(0));
  // Gives the report in words: ATN acknowledged, ATP refused, ATE never sent.
  Module().ScriptFault("ATP", {vmod::FaultKind::kError});
  const CliResult r = Cli({"write", "COM51", "ATN=Desk", "ATP=1234", "ATE=0"});
  EXPECT_EQ(r.code, kExitModuleError);
  EXPECT_NE(r.err.find("vatrolink-cli: COM51 acknowledged: ATN\nvatrolink-cli: COM51 did not acknowledge: ATP\n"
                       "vatrolink-cli: not sent: ATE\n"),
            std::string::npos)
      << r.err;
}

// --line auto finds the line first and says which.
TEST_F(CliTest, LineAutoFindsTheLineFirst) {
  vmod::Settings s = wiretest::DefaultLineModule();
  // The module listens at 9600 with two stop bits and flow control on, not at the defaults, so the
  // line must be found.
  s.ATL = '1';
  s.ATK = '1';
  s.ATC = '1';
  ASSERT_TRUE(StartModuleAt(0, s));
  const CliResult r = Cli({"write", "COM51", "ATN=Found", "--line", "auto"});
  EXPECT_EQ(r.code, kExitOk) << Describe(r);
  // The found line is reported as text and as options a later command can take.
  EXPECT_NE(r.err.find("COM51 answers at 9600 8N2, flow control on (--baud 9600 --parity none --stop 2 --flow on)"),
            std::string::npos)
      << r.err;
  const std::vector<std::string> lines = Lines();
  // Only the last two commands are checked, because the probing before them depends on the line
  // search.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), (std::vector<std::string>{"ATI1", "ATN=Found"}));
  EXPECT_EQ(Module().CurrentSettings().ATN, "Found");
  // at with --line auto also finds the line, then prints the module's answer lines.
  EXPECT_EQ(Cli({"at", "COM51", "ATN?", "--line", "auto"}).out, "Found\nOK\n");
}

TEST_F(CliTest, FactoryResetSendsWhatTheButtonSends) {
  vmod::Settings s = wiretest::DefaultLineModule();
  s.ATQ = '1';
  s.ATN = "Old Name";
  ASSERT_TRUE(StartModuleAt(0, s));

  const CliResult r = Cli({"factory-reset", "COM51"});

  EXPECT_EQ(r.code, kExitOk) << Describe(r);
  // After the opening read of the silent module: ATQ0, then the reset and the settings that follow
  // it, then ATQ1.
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
      {"no such port", nullptr, {}, {"read", "COM59"}, kExitPort, "COM59: cannot open the port: COM59 is not there"},
      {"no such file", nullptr, {}, {"write", "COM51", "missing.cfg"}, kExitPort, "missing.cfg: No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Faults are cleared before each case, so only the case's own fault applies.
    Module().ClearFaults();
    if (c.fault_prefix != nullptr) Module().ScriptFault(c.fault_prefix, {c.kind});
    const CliResult r = Cli(c.words);
    EXPECT_EQ(r.code, c.code) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  const CliResult query = Cli({"at", "COM51", "ATB?"});
  // The last case scripted no fault, so this query is answered, with the address in dashed form.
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
  // The shared pairing cases start with the master in role 0 and the slave in role 1.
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
    // --slave-flow is added only when the slave's flow control differs from the master's.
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
    // Each module's transcript is its open sequence followed by its pairing commands.
    EXPECT_EQ(Lines(0), master_wire);
    EXPECT_EQ(Lines(1), slave_wire);
    // Each module was heard at its own line only.
    EXPECT_EQ(Module(0).GetTranscript().garbled, 0u);
    EXPECT_EQ(Module(1).GetTranscript().garbled, 0u);
    const vmod::Settings master_now = Module(0).CurrentSettings();
    const vmod::Settings slave_now = Module(1).CurrentSettings();
    // Each module now holds the other's address as its bonded address.
    EXPECT_EQ(master_now.ATD, wiretest::kAddresses[1]);
    EXPECT_EQ(slave_now.ATD, wiretest::kAddresses[0]);
    EXPECT_EQ(master_now.ATR, '0');
    EXPECT_EQ(slave_now.ATR, '1');
    // Pairing leaves each module's silence setting as it was.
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
       "COM59: cannot open the port: COM59 is not there", {"ATI1", "ATB?"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings master = wiretest::DefaultLineModule();
    master.ATR = '0';
    vmod::Settings slave = wiretest::DefaultLineModule();
    slave.ATQ = c.slave_atq;
    ASSERT_TRUE(StartModuleAt(0, master));
    ASSERT_TRUE(StartModuleAt(1, slave));
    // The fault goes on the one module the case names; -1 leaves both answering.
    if (c.faulty >= 0) Module(c.faulty).ScriptFault(c.fault_prefix, c.fault);

    const CliResult r = Cli(c.words);

    EXPECT_EQ(r.code, c.code) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // No case may report a pairing success.
    EXPECT_EQ(r.err.find("Paring Success"), std::string::npos) << r.err;
    // The transcripts show how far each side got. With no second port, the slave hears nothing.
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
  // find-line prints only the options, so they can be passed to the next command, as the read
  // below does.
  EXPECT_EQ(found.out, "--baud 19200 --parity none --stop 1 --flow on\n");
  EXPECT_EQ(Cli({"read", "COM51", "--baud", "19200", "--flow", "on"}).code, kExitOk);
  // The probe and the read send only AT, ATI1 and ATB?; any other command fails the test.
  for (const std::string& line : Lines()) {
    if (line != "AT" && line != "ATI1" && line != "ATB?") ADD_FAILURE() << line;
  }

  Module().Stop();
  vmod::Settings silent = vmod::Settings::Factory();
  silent.ATQ = '1';
  ASSERT_TRUE(StartModuleAt(0, silent));
  // A silent module answers no probe, so find-line exits with kExitNoAnswer.
  const CliResult nothing = Cli({"find-line", "COM51"});
  EXPECT_EQ(nothing.code, kExitNoAnswer);
  EXPECT_NE(nothing.err.find("nothing answered"), std::string::npos) << nothing.err;
}

}  // namespace
