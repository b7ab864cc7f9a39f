#include "cli.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "at_exchange.h"
#include "com_name.h"
#include "comwire.h"
#include "host_ui.h"
#include "line_finder.h"
#include "line_options.h"
#include "module_settings.h"
#include "module_steps.h"
#include "open_failure.h"
#include "paring_steps.h"
#include "port_open_flow.h"
#include "running_operation.h"
#include "session.h"
#include "portmap.h"
#include "settings_file.h"
#include "setting_values.h"
#include "settings_steps.h"
#include "textconv.h"
#include "write_report.h"

const char kCliUsage[] =
    "Usage: vatrolink-cli COMMAND [ARGUMENTS] [LINE OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  ports                      list the serial ports (COM names and devices)\n"
    "  find-line COMn             find the line settings the module answers at;\n"
    "                             prints them as line options\n"
    "  read COMn [--json]         read the module's settings (settings file lines,\n"
    "                             or one JSON object)\n"
    "  write COMn KEY=value...    write single settings (ATN=Desk ATP=1234 ...): only\n"
    "                             those whose values differ from the module's are\n"
    "                             sent, in Save Setting's order with its pauses and\n"
    "                             reopens; --all sends every setting as Save Setting\n"
    "  write COMn FILE            write the settings of a settings file: every\n"
    "                             setting, as Save Setting; --changed only those\n"
    "                             that differ\n"
    "                             Every value is checked before anything is sent.\n"
    "                             --json: the outcome as one JSON object\n"
    "  factory-reset COMn         factory reset, then 115200 baud, master, VATROHOST2\n"
    "  pair COMa COMb             pair two modules as the Device Pairing page does:\n"
    "                             COMa's module becomes master, COMb's slave, and\n"
    "                             each takes the other's address as its bonded\n"
    "                             address (ATD)\n"
    "  at COMn COMMAND            send one AT command (ATI, ATB?...), print the reply\n"
    "\n"
    "Line options (the port's settings; the module must be listening at them):\n"
    "  --baud RATE                1200 2400 4800 9600 19200 38400 57600 115200\n"
    "                             (default 115200)\n"
    "  --parity none|odd|even     (default none)\n"
    "  --stop 1|2                 stop bits (default 1)\n"
    "  --flow on|off              RTS/CTS flow control (default off)\n"
    "  --line auto                find the line first, as find-line does (instead\n"
    "                             of the four options above)\n"
    "  --slave-baud RATE, --slave-parity P, --slave-stop N, --slave-flow F\n"
    "                             pair only: the line of COMb where it differs\n"
    "                             from COMa's (the options above apply to both);\n"
    "                             after its read each module is reached with the\n"
    "                             flow control it reports\n"
    "\n"
    "  -h, --help                 this text\n"
    "\n"
    "Exit status: 0 done, 1 no answer, 2 the module answered ERROR (or nonsense),\n"
    "3 the port or a file could not be opened or read, 64 bad usage (a bad value\n"
    "included: nothing is sent then).\n";

namespace {

constexpr char kProgram[] = "vatrolink-cli";
// The part of the no-answer message after the command.
const std::string_view kNoReplyText = std::string_view(kAtNoReplyFormat).substr(3);

// The command layer's message boxes, as lines on standard error: without the
// boxes' framing blanks and without the carriage return some of them quote.
class StderrUi : public HostUi {
 public:
  explicit StderrUi(std::FILE* err) : err_(err) {}
  void ShowMessage(const char* text, MessageIcon, const char* detail) override {
    last_ = text;
    std::string plain;
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p != '\r' && *p != '\n') plain += *p;
    }
    const std::size_t first = plain.find_first_not_of(' ');
    const std::size_t last = plain.find_last_not_of(' ');
    plain = first == std::string::npos ? "" : plain.substr(first, last - first + 1);
    std::fprintf(err_, "%s: %s\n", kProgram, plain.c_str());
    if (detail != nullptr && detail[0] != '\0') std::fprintf(err_, "%s: %s\n", kProgram, detail);
  }
  const std::string& Last() const { return last_; }

 private:
  std::FILE* err_;
  std::string last_;
};

// Puts the previous HostUi back when the run ends.
class InstallUi {
 public:
  explicit InstallUi(HostUi* ui) : previous_(GetHostUi()) { SetHostUi(ui); }
  ~InstallUi() { SetHostUi(previous_); }

 private:
  HostUi* previous_;
};

struct Args {
  std::vector<std::string> words;  // command and its arguments
  PortLineSettings line{};
  PortLineSettings slave_line{};  // pair: the second module's line
  bool slave_options = false;     // a --slave-* option was given
  bool line_options = false;      // --baud, --parity, --stop or --flow was given
  bool line_auto = false;         // --line auto
  bool json = false;
  bool all = false;      // write: every setting
  bool changed = false;  // write: only the settings that differ
  bool help = false;
  std::string error;  // set on bad usage
};

Args ParseArgs(int argc, char** argv) {
  Args args;
  args.line.dataBits = 8;
  args.line.baudRate = 115200;
  args.line.parity = 0;
  args.line.stopBits = kStopOne;
  args.line.flowFlags = kFlowNone;
  // The --slave-* options go over the others, whatever their order.
  std::vector<std::pair<std::string, std::string>> slave_options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "-h" || word == "--help") {
      args.help = true;
      continue;
    }
    if (word == "--json" || word == "--all" || word == "--changed") {
      (word == "--json" ? args.json : word == "--all" ? args.all : args.changed) = true;
      continue;
    }
    if (word == "--line") {
      if (i + 1 >= argc || std::string(argv[i + 1]) != "auto") {
        args.error = "--line takes auto (or give --baud, --parity, --stop and --flow)";
        return args;
      }
      ++i;
      args.line_auto = true;
      continue;
    }
    const bool slave = word.compare(0, 8, "--slave-") == 0;
    const std::string option = slave ? "--" + word.substr(8) : word;
    if (IsLineOption(option)) {
      if (i + 1 >= argc) {
        args.error = word + " needs a value";
        return args;
      }
      const std::string value = argv[++i];
      PortLineSettings checked = args.line;
      args.error = ApplyLineOption(option, value, slave ? checked : args.line);
      if (!args.error.empty()) return args;
      if (slave) slave_options.emplace_back(option, value);
      if (!slave) args.line_options = true;
      continue;
    }
    if (word.size() > 1 && word[0] == '-') {
      args.error = "unknown option " + word;
      return args;
    }
    args.words.push_back(word);
  }
  args.slave_line = args.line;
  for (const auto& [option, value] : slave_options) ApplyLineOption(option, value, args.slave_line);
  args.slave_options = !slave_options.empty();
  return args;
}

bool IsComName(const std::string& name) { return portmap::ComNumber(name) != 0; }

std::string LineText(const PortLineSettings& line) {
  char text[64];
  DescribeLine(line, text, sizeof text);
  return text;
}

class Run {
 public:
  Run(const Args& args, std::FILE* out, std::FILE* err) : args_(args), out_(out), err_(err), ui_(err) {}

  int Dispatch() {
    const InstallUi installed(&ui_);
    const std::vector<std::string>& words = args_.words;
    const std::string& command = words[0];
    if (args_.slave_options && command != "pair") return Usage("the --slave-* options are for pair only");
    if (args_.json && command != "read" && command != "write") {
      return Usage("--json is for read and write: " + command + " has no JSON output");
    }
    if ((args_.all || args_.changed) && command != "write") return Usage("--all and --changed are for write only");
    if (args_.all && args_.changed) return Usage("write takes --all or --changed, not both");
    if (args_.line_auto) {
      if (command == "ports" || command == "find-line") return Usage("--line auto is for commands that open a port");
      if (args_.line_options || args_.slave_options) {
        return Usage("--line auto finds the line: leave out --baud, --parity, --stop and --flow");
      }
    }
    if (command == "ports") return Expect(1, 1) ? Ports() : kExitUsage;
    if (command == "find-line") return Expect(2, 2) && ComArg(1) ? FindLine() : kExitUsage;
    if (command == "read") return Expect(2, 2) && ComArg(1) ? Read() : kExitUsage;
    if (command == "write") return Expect(3, 1000) && ComArg(1) ? Write() : kExitUsage;
    if (command == "factory-reset") return Expect(2, 2) && ComArg(1) ? FactoryReset() : kExitUsage;
    if (command == "pair") return Expect(3, 3) && ComArg(1) && ComArg(2) ? Pair() : kExitUsage;
    if (command == "at") return Expect(3, 3) && ComArg(1) ? At() : kExitUsage;
    return Usage("unknown command " + command);
  }

 private:
  int Usage(const std::string& why) {
    std::fprintf(err_, "%s: %s (see %s --help)\n", kProgram, why.c_str(), kProgram);
    return kExitUsage;
  }
  bool Expect(std::size_t least, std::size_t most) {
    const std::size_t n = args_.words.size();
    if (n >= least && n <= most) return true;
    Usage(n < least ? "missing arguments for " + args_.words[0] : "too many arguments for " + args_.words[0]);
    return false;
  }
  bool ComArg(std::size_t index) {
    if (IsComName(args_.words[index])) return true;
    Usage("not a COM name: " + args_.words[index] + " (COM1 to COM99)");
    return false;
  }
  void Say(const std::string& text) { std::fprintf(err_, "%s: %s\n", kProgram, text.c_str()); }

  // The line to open `com` at: the options', or with --line auto the one the
  // line finder finds (said on standard error). kExitOk, or the failure after
  // its message.
  int ChooseLine(const std::string& com, PortLineSettings& line) {
    if (!args_.line_auto) return kExitOk;
    PortLineSettings found{};
    OpenFailure failure{};
    const LineSearchResult result = FindModuleLine(com.c_str(), &found, nullptr, nullptr, &failure);
    if (result == LineSearchResult::kFound) {
      Say(com + " answers at " + LineText(found) + " (" + LineOptions(found) + ")");
      line.baudRate = found.baudRate;
      line.parity = found.parity;
      line.stopBits = found.stopBits;
      line.flowFlags = found.flowFlags;
      return kExitOk;
    }
    return LineSearchFailure(com, result, failure);
  }
  int LineSearchFailure(const std::string& com, LineSearchResult result, const OpenFailure& failure) {
    switch (result) {
      case LineSearchResult::kNothingAnswered:
        Say(com + ": nothing answered at any of the " + std::to_string(kLineCandidateCount) +
            " line settings (is the module on, and are its command responses on?)");
        return kExitNoAnswer;
      case LineSearchResult::kPortError:
        return PortFailure(com, failure);
      case LineSearchResult::kFound:
      case LineSearchResult::kCancelled:
        break;
    }
    Say("cancelled");
    return kExitNoAnswer;
  }

  // A port that did not open: why, in the pages' words. kExitPort.
  int PortFailure(const std::string& com, const OpenFailure& failure) {
    char why[512];
    DescribeOpenFailure(failure, why, sizeof why);
    // A port that went away during the line search leaves no failed open.
    if (why[0] == '\0') std::snprintf(why, sizeof why, "the device went away");
    Say(com + ": " + kCannotOpenPortText + ": " + why);
    return kExitPort;
  }

  // Opens `com` at the chosen line as the pages' Port Open does.
  // kExitOk, or the failure after its message.
  int Open(const std::string& com) {
    session_.PortSelection = args_.line;
    if (const int code = ChooseLine(com, session_.PortSelection); code != kExitOk) return code;
    std::snprintf(session_.PortSelection.portName, sizeof session_.PortSelection.portName, "%s", com.c_str());
    OpenFailure failure{};
    if (OpenSessionPort(session_, failure) == 0) return PortFailure(com, failure);
    return kExitOk;
  }
  void Close() {
    gComClose();
    session_.PortClosed();
  }

  // Why the last exchange failed: silence, or a reply that was ERROR or made
  // no sense (its message has been printed).
  int ExchangeFailure() const { return session_.Buffers.AtResponseLength == 0 ? kExitNoAnswer : kExitModuleError; }

  // The read after the open, as Port Open: CurrentSettings and
  // ConfirmedSettings hold what the module reported. On failure the port is
  // closed and the retry message said.
  int ReadOpened(ModuleRead what) {
    if (ReadAfterPortOpen(session_, what, CancelScope(session_)) != 0) return kExitOk;
    const int code = ExchangeFailure();
    ui_.ShowMessage(kRetryPortOpenMessage, MessageIcon::None, "");
    Close();
    return code;
  }
  int OpenAndRead(const std::string& com) {
    if (const int code = Open(com); code != kExitOk) return code;
    return ReadOpened(ModuleRead::kSettings);
  }

  int Ports() {
    for (const portmap::PortEntry& port : portmap::ListPorts()) {
      std::fprintf(out_, "%s\t%s\n", port.com_name.c_str(), port.device.c_str());
    }
    return kExitOk;
  }

  int FindLine() {
    const std::string& com = args_.words[1];
    PortLineSettings found{};
    OpenFailure failure{};
    const LineSearchResult result = FindModuleLine(com.c_str(), &found, nullptr, nullptr, &failure);
    if (result != LineSearchResult::kFound) return LineSearchFailure(com, result, failure);
    Say(com + " answers at " + LineText(found));
    std::fprintf(out_, "%s\n", LineOptions(found).c_str());
    return kExitOk;
  }

  int Read() {
    if (const int code = OpenAndRead(args_.words[1]); code != kExitOk) return code;
    Close();
    if (args_.json) {
      PrintJson(session_.CurrentSettings);
    } else {
      WriteSettingsEntries(out_, session_.CurrentSettings);
    }
    return kExitOk;
  }

  void PrintJson(const ModuleSettings& record) {
    std::string json = "{";
    for (std::size_t i = 0; i < kSettingsFieldCount; ++i) {
      const SettingsField& field = kSettingsFields[i];
      const char* value = FieldIn(record, field);
      const std::size_t length = field.is_text ? strnlen(value, field.width) : (value[0] != 0 ? 1 : 0);
      json += i == 0 ? "\"" : ", \"";
      json += field.key;
      json += "\": ";
      // Texts decode as the pages decode them: UTF-8 where valid, else Latin-1.
      json += JsonString(DecodeDeviceText(value, length));
    }
    json += "}\n";
    std::fputs(json.c_str(), out_);
  }

  // One value to write, checked.
  struct NewValue {
    const SettingsField* field;
    std::string value;
  };

  // The KEY=value words, or the settings lines of the one file, each checked
  // against what the module accepts. kExitOk, or the failure after its
  // message; nothing has been sent either way.
  int GatherValues(std::vector<NewValue>& values) {
    const std::vector<std::string> words(args_.words.begin() + 2, args_.words.end());
    from_file_ = !LooksLikePair(words[0]);
    std::vector<std::string> entries;
    std::string source;
    if (from_file_) {
      if (words.size() != 1) return Usage("write takes one settings file, or KEY=value words");
      source = words[0] + ": ";
      if (const int code = ReadEntries(words[0], entries); code != kExitOk) return code;
    } else {
      for (const std::string& word : words) {
        const SettingsField* field = IsPair(word) ? FindSettingsField(word.c_str()) : nullptr;
        if (field == nullptr) {
          return Usage("not a setting to write: " + word +
                       " (keys: ATC ATD ATE ATG ATH ATK ATL ATM ATN ATO ATP ATQ ATR ATS ATX)");
        }
      }
      entries = words;
    }
    for (const std::string& entry : entries) {
      const SettingsField* field = FindSettingsField(entry.c_str());
      const std::string value = entry.substr(4);
      // A settings file names the address of the module it was saved from:
      // that one is never written.
      if (from_file_ && std::strcmp(field->key, "ATB") == 0) continue;
      if (const std::string complaint = CheckSettingValue(*field, value); !complaint.empty()) {
        return Usage(source + complaint);
      }
      values.push_back({field, value});
    }
    if (values.empty()) {
      return Usage(source + "no settings lines (KEY=value, as Save Settings File writes them)");
    }
    return kExitOk;
  }
  // "ATY=1" is a setting the user got wrong, not a file's name.
  static bool LooksLikePair(const std::string& word) {
    return word.size() >= 4 && word[3] == '=' && word.compare(0, 2, "AT") == 0;
  }
  static bool IsPair(const std::string& word) {
    return word.size() >= 4 && word[3] == '=' && FindSettingsField(word.c_str()) != nullptr;
  }

  // The KEY=value lines of a settings file; other lines are passed over, as
  // the program's loader does.
  int ReadEntries(const std::string& name, std::vector<std::string>& entries) {
    std::FILE* file = std::fopen(name.c_str(), "r");
    if (file == nullptr) {
      Say(name + ": " + std::strerror(errno));
      return kExitPort;
    }
    std::string line;
    int c;
    errno = 0;
    while ((c = std::getc(file)) != EOF) {
      if (c != '\n') {
        line += char(c);
        continue;
      }
      if (IsPair(line)) entries.push_back(line);
      line.clear();
    }
    const int error = errno;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {  // a folder opens, and then every read fails
      Say(name + ": " + std::strerror(error != 0 ? error : EIO));
      return kExitPort;
    }
    if (IsPair(line)) entries.push_back(line);
    for (std::string& entry : entries) {
      if (!entry.empty() && entry.back() == '\r') entry.pop_back();  // a file saved on Windows
    }
    return kExitOk;
  }

  // The commands of Save Setting that `send` picks for the working copy,
  // in their order (a slave's "ATO" never goes; a silent module's "ATQ"
  // always does).
  std::vector<std::string> Planned(SettingKeys send, const ModuleSettings& working) const {
    if (!send.Empty() && session_.ConfirmedSettings.ATQ == '1') send.Add("ATQ");
    std::vector<std::string> keys;
    for (const char* key : kSaveSettingOrder) {
      if (send.Has(key) && (working.ATR == '0' || std::strcmp(key, "ATO") != 0)) keys.emplace_back(key);
    }
    return keys;
  }

  int Write() {
    std::vector<NewValue> values;
    if (const int code = GatherValues(values); code != kExitOk) return code;
    WriteReport report;
    report.port = args_.words[1];
    for (const char* key : kSaveSettingOrder) {
      for (const NewValue& v : values) {
        if (std::strcmp(v.field->key, key) == 0) {
          report.not_sent.emplace_back(key);
          break;
        }
      }
    }
    const int code = WriteValues(values, report);
    report.exit_code = code;
    report.done = code == kExitOk;
    PrintWriteReport(report, kProgram, err_);
    if (args_.json) PrintWriteReportJson(report, out_);
    return code;
  }

  // Reads the module, then sends what the values change (or all of them).
  int WriteValues(const std::vector<NewValue>& values, WriteReport& report) {
    const std::string& com = report.port;
    if (const int code = Open(com); code != kExitOk) return code;
    report.line = LineOptions(session_.PortSelection);
    // The dump alone: the address is never written, so "ATB?" is not asked.
    if (const int code = ReadOpened(ModuleRead::kDumpOnly); code != kExitOk) return code;

    ModuleSettings working = session_.ConfirmedSettings;
    for (const NewValue& v : values) {
      if (v.field->is_text) {
        std::string value = v.value;
        const bool address = std::strcmp(v.field->key, "ATD") == 0;
        // The module keeps an address in capitals: a value in small letters is no change.
        if (address) std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        StoreTextField(working, *v.field, value.data(), value.size(), address);
      } else {
        *FieldIn(working, *v.field) = v.value[0];
      }
    }
    SettingKeys send;
    if (args_.all || (from_file_ && !args_.changed)) {
      send = SettingKeys::All();
    } else {
      for (const NewValue& v : values) {
        if (std::memcmp(FieldIn(working, *v.field), FieldIn(session_.ConfirmedSettings, *v.field), v.field->width) != 0) {
          send.Add(v.field->key);
        }
      }
    }
    const std::vector<std::string> planned = Planned(send, working);
    report.not_sent = planned;
    if (planned.empty()) {
      Close();
      Say(com + ": nothing to change");
      return kExitOk;
    }

    // The line choices come from the values, where the page takes them from
    // its controls: the port follows them after "ATL", "ATM", "ATK" and "ATC".
    SaveSettingLine line{0, -1};
    const PortLineSettings module_line = ModuleLine(working, session_.PortSelection);
    line.baudRate = module_line.baudRate;
    if (working.ATM >= '0' && working.ATM <= '2') line.parityPosition = working.ATM - '0';
    session_.PortSelection.stopBits = module_line.stopBits;
    session_.PortSelection.flowFlags = module_line.flowFlags;

    RunningOperation save(session_, Operation::kSaveSetting, this);
    save.ShowBusy();
    const CancelScope scope(session_);
    SettingKeys acknowledged;
    const int done = RunSaveSettingSteps(session_, working, line, scope, send, &acknowledged);
    save.End();
    session_.CurrentSettings = session_.ConfirmedSettings;
    const bool port_failed = ui_.Last() == kSettingsPortOpenError;
    const int code = done != 0 ? kExitOk : port_failed ? kExitPort : ExchangeFailure();
    const PortLineSettings now = session_.OpenedPortSettings.selection;
    Close();

    report.acknowledged.clear();
    report.not_sent.clear();
    for (const std::string& key : planned) {
      if (acknowledged.Has(key.c_str())) {
        report.acknowledged.push_back(key);
      } else if (!port_failed && report.failed.empty() && done == 0) {
        report.failed = key;  // sent, and not acknowledged
      } else {
        report.not_sent.push_back(key);
      }
    }
    // Where the module listens now: at what it acknowledged.
    report.line = LineOptions(ModuleLine(session_.ConfirmedSettings, now));
    ui_.ShowMessage(done != 0 ? " Success " : " Save Setting Fail !! ", MessageIcon::None, "");
    if (done != 0) Say(com + " now at " + LineText(now));
    return code;
  }

  int FactoryReset() {
    if (const int code = OpenAndRead(args_.words[1]); code != kExitOk) return code;
    ModuleSettings working = session_.CurrentSettings;
    RunningOperation reset(session_, Operation::kFactoryReset, this);
    reset.ShowBusy();
    const CancelScope scope(session_);
    const int done = RunFactoryResetSteps(session_, working, scope);
    reset.End();
    session_.CurrentSettings = session_.ConfirmedSettings = working;
    const int code = done != 0                                ? kExitOk
                     : session_.OpenedPortSettings.openFlag == 0 ? kExitPort
                                                                 : ExchangeFailure();
    const PortLineSettings now = session_.OpenedPortSettings.selection;
    Close();
    ui_.ShowMessage(done != 0 ? " Success " : " Factory Reset Fail !! ", MessageIcon::None, "");
    if (done != 0) {
      Say(args_.words[1] + " now at " + LineText(now));
    } else {
      // The working copy holds what the module took: the factory line once
      // "ATZ0" was acknowledged, 115200 baud once "ATL5" was.
      Say(args_.words[1] + " listens at " + LineOptions(ModuleLine(working, now)));
    }
    return code;
  }

  int At() {
    const std::string& command = args_.words[2];
    if (command.empty() || HasControlCharacter(command)) {
      return Usage("one AT command, without line ends or other control characters");
    }
    if (const int code = Open(args_.words[1]); code != kExitOk) return code;
    const int answered = SendAtCommand(session_.Buffers, command.c_str(), "");
    std::string reply(session_.Buffers.ResponseText(), std::size_t(session_.Buffers.AtResponseLength));
    Close();
    if (answered == 0) return kExitNoAnswer;
    std::string shown;
    for (char c : reply) {
      if (c != '\r') shown += c;
    }
    std::fputs(shown.c_str(), out_);
    return reply.compare(0, 5, "ERROR") == 0 ? kExitModuleError : kExitOk;
  }

  int Pair();
  int OpenPairGroup(PairSide side, const std::string& com, PortLineSettings& line, const CancelScope& scope);

  const Args& args_;
  std::FILE* out_;
  std::FILE* err_;
  StderrUi ui_;
  Session session_;  // this run's own
  bool from_file_ = false;  // write: the values come from a settings file
};

// What the Device Pairing page does when the user opens COMa in the master
// group, then COMb in the slave group, and presses Paring: each open reads
// its module and gives it the group's role, the port moving from one module
// to the other with a 200 ms pause; then the pairing steps.
int Run::Pair() {
  const std::string coms[2] = {args_.words[1], args_.words[2]};
  if (coms[0] == coms[1]) {
    ui_.ShowMessage("Please choose a different Port !!", MessageIcon::None, "");
    return kExitUsage;
  }
  const CancelScope scope(session_);
  PortLineSettings lines[2] = {args_.line, args_.slave_line};
  // Both lines are found before either module is opened: the finder takes
  // the one port the library holds.
  for (int s = 0; s < 2; ++s) {
    if (const int code = ChooseLine(coms[s], lines[s]); code != kExitOk) return code;
  }
  for (const PairSide side : {PairSide::kMaster, PairSide::kSlave}) {
    if (const int code = OpenPairGroup(side, coms[int(side)], lines[int(side)], scope); code != kExitOk) return code;
  }

  RunningOperation paring(session_, Operation::kParing, this);
  paring.ShowBusy();
  OpenFailure failure{};
  const int paired = RunPairingSteps(session_, PairLines{lines[0], lines[1]}, session_.MasterSettings,
                                     session_.SlaveSettings, scope, &failure);
  paring.End();
  int code = kExitOk;
  if (paired == 0) {
    // A reopen that failed leaves no port; the exchange after it has spoken
    // of silence.
    if (gComStatus() == 0) {
      char why[512];
      DescribeOpenFailure(failure, why, sizeof why);
      // A port that went away during an exchange leaves no failed open.
      Say(std::string(kCannotOpenPortText) + " again" + (why[0] != '\0' ? std::string(": ") + why : ""));
      code = kExitPort;
    } else {
      // Told by the failed exchange's message: a silent module's closing
      // "ATQ1" has answered after it.
      code = ui_.Last().find(kNoReplyText) != std::string::npos ? kExitNoAnswer : kExitModuleError;
    }
  }
  Close();
  ui_.ShowMessage(paired != 0 ? "Paring Success" : "Paring Fail", MessageIcon::None, "");
  if (paired != 0) {
    const auto address = [](const ModuleSettings& module) { return std::string(module.ATB, strnlen(module.ATB, kPairAddressChars)); };
    Say(coms[0] + " (master, " + address(session_.MasterSettings) + ") and " + coms[1] + " (slave, " +
        address(session_.SlaveSettings) + ") are bonded to each other");
  }
  return code;
}

// One group's Port Open on the pairing page: the slave's takes the port from
// the master's module. The module's own flow control is its line afterwards.
int Run::OpenPairGroup(PairSide side, const std::string& com, PortLineSettings& line, const CancelScope& scope) {
  std::snprintf(line.portName, sizeof line.portName, "%s", com.c_str());
  const bool master = side == PairSide::kMaster;
  if (master) session_.PortSelection = line;  // the master group's line is the shared one
  uint32_t& open_flag = master ? session_.PortOpenFlag : session_.SecondPortOpenFlag;
  OpenFailure failure{};
  if (OpenPairGroupPort(session_, line, !master, open_flag, scope, failure) == 0) return PortFailure(com, failure);
  if (ReadPairGroup(session_, side, line, scope) == 0) {
    const int code = ExchangeFailure();
    CloseFailedGroup(open_flag, scope);
    Close();
    ui_.ShowMessage(kRetryPortOpenMessage, MessageIcon::None, "");
    return code;
  }
  if (master) session_.PortSelection.flowFlags = line.flowFlags;
  return kExitOk;
}

}  // namespace

int RunCli(int argc, char** argv, std::FILE* out, std::FILE* err) {
  const Args args = ParseArgs(argc, argv);
  if (args.help) {
    std::fputs(kCliUsage, out);
    return kExitOk;
  }
  if (!args.error.empty() || args.words.empty()) {
    std::fprintf(err, "%s: %s (see %s --help)\n", kProgram,
                 args.error.empty() ? "no command" : args.error.c_str(), kProgram);
    return kExitUsage;
  }
  Run run(args, out, err);
  return run.Dispatch();
}

int cli_main(int argc, char** argv) { return RunCli(argc, argv, stdout, stderr); }
