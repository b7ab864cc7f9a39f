#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "at_exchange.h"
#include "comwire.h"
#include "host_ui.h"
#include "line_finder.h"
#include "module_settings.h"
#include "module_steps.h"
#include "paring_steps.h"
#include "port_state.h"
#include "portmap.h"
#include "settings_file.h"
#include "setting_values.h"
#include "settings_steps.h"
#include "textconv.h"

const char kCliUsage[] =
    "Usage: vatrolink-cli COMMAND [ARGUMENTS] [LINE OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  ports                      list the serial ports (COM names and devices)\n"
    "  find-line COMn             find the line settings the module answers at;\n"
    "                             prints them as line options\n"
    "  read COMn [--json]         read the module's settings (settings file lines,\n"
    "                             or one JSON object)\n"
    "  write COMn FILE            write the settings of a settings file\n"
    "  write COMn KEY=value...    write single settings (ATN=Desk ATP=1234 ...);\n"
    "                             either way every setting is sent, as Save Setting does\n"
    "  factory-reset COMn         factory reset, then 115200 baud, master, VATROHOST2\n"
    "  pair COMa COMb             pair two modules as the Device Pairing page does:\n"
    "                             COMa's module becomes master, COMb's slave, and\n"
    "                             each takes the other's address as its bonded\n"
    "                             address (ATD)\n"
    "  at COMn COMMAND            send one AT command (ATI, ATB?...), print the reply\n"
    "\n"
    "Line options (the port's settings; the module must be listening at them):\n"
    "  --baud RATE                1200 ... 115200 (default 115200)\n"
    "  --parity none|odd|even     (default none)\n"
    "  --stop 1|2                 stop bits (default 1)\n"
    "  --flow on|off              RTS/CTS flow control (default off)\n"
    "  --slave-baud RATE, --slave-parity P, --slave-stop N, --slave-flow F\n"
    "                             pair only: the line of COMb where it differs\n"
    "                             from COMa's (the options above apply to both);\n"
    "                             after its read each module is reached with the\n"
    "                             flow control it reports\n"
    "\n"
    "  -h, --help                 this text\n"
    "\n"
    "Exit status: 0 done, 1 no answer, 2 the module answered ERROR (or nonsense),\n"
    "3 the port or a file could not be opened, 64 bad usage.\n";

namespace {

constexpr char kProgram[] = "vatrolink-cli";
// The part of the no-answer message after the command.
const std::string_view kNoReplyText = std::string_view(kAtNoReplyFormat).substr(3);
// The rate of each baud code, by its position in kBaudCodes ('*' ... '8').
constexpr uint32_t kCodeRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
static_assert(std::size(kCodeRates) == std::size_t(kBaudCodeCount));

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
  bool json = false;
  bool help = false;
  std::string error;  // set on bad usage
};

bool ParseUint(const std::string& text, uint32_t& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = uint32_t(std::strtoul(text.c_str(), nullptr, 10));
  return value != 0;
}

// One line option ("--baud", "--parity", "--stop" or "--flow") into `line`;
// returns the complaint about a bad value, or "".
std::string ApplyLineOption(const std::string& option, const std::string& value, PortLineSettings& line) {
  if (option == "--baud") {
    if (!ParseUint(value, line.baudRate)) return "bad baud rate: " + value;
  } else if (option == "--parity") {
    static const char* const names[] = {"none", "odd", "even"};
    int found = -1;
    for (int p = 0; p < 3; ++p) {
      if (value == names[p]) found = p;
    }
    if (found < 0) return "parity is none, odd or even, not " + value;
    line.parity = uint8_t(found);
  } else if (option == "--stop") {
    if (value != "1" && value != "2") return "stop bits are 1 or 2, not " + value;
    line.stopBits = value == "2" ? kStopTwo : kStopOne;
  } else {
    if (value != "on" && value != "off") return "flow control is on or off, not " + value;
    line.flowFlags = value == "on" ? kFlowHandshake : kFlowNone;
  }
  return "";
}

bool IsLineOption(const std::string& word) {
  return word == "--baud" || word == "--parity" || word == "--stop" || word == "--flow";
}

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
    if (word == "--json") {
      args.json = true;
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

// A COM name the library can open: "COM" and at most 5 characters.
bool IsComName(const std::string& name) {
  return name.size() >= 4 && name.size() <= 5 && name.compare(0, 3, "COM") == 0 &&
         name.find_first_not_of("0123456789", 3) == std::string::npos;
}

// `text` (UTF-8) as a JSON string: quotes, backslashes and control
// characters escaped, everything else as it stands.
std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    const unsigned char ch = static_cast<unsigned char>(c);
    if (ch == '"' || ch == '\\') {
      json += '\\';
      json += c;
    } else if (ch < 0x20 || ch == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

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
    const std::vector<std::string>& w = args_.words;
    const std::string& command = w[0];
    if (args_.slave_options && command != "pair") return Usage("the --slave-* options are for pair only");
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

  // Opens `com` at the chosen line as the settings page's Port Open does.
  bool Open(const std::string& com) {
    PortSelection = args_.line;
    std::snprintf(PortSelection.portName, sizeof PortSelection.portName, "%s", com.c_str());
    if (OpenLine(PortSelection) == 0) {
      gComOpenError why{};
      gComLastOpenError(&why);
      Say(com + ": cannot open the port: " + gComOpenErrorText(why.reason));
      return false;
    }
    PortOpenFlag = 1;
    OpenedPortSettings.selection = PortSelection;
    OpenedPortSettings.openFlag = 1;
    return true;
  }
  void Close() {
    gComClose();
    PortOpenFlag = 0;
    OpenedPortSettings.openFlag = 0;
  }

  // Why the last exchange failed: silence, or a reply that was ERROR or made
  // no sense (its message has been printed).
  static int ExchangeFailure() { return AtResponseLength == 0 ? kExitNoAnswer : kExitModuleError; }

  // Open and read, as Port Open: CurrentSettings and ConfirmedSettings hold
  // what the module reported.
  int OpenAndRead(const std::string& com) {
    if (!Open(com)) return kExitPort;
    std::memset(&CurrentSettings, 0, sizeof CurrentSettings);
    if (ReadModuleSettings() == 0) {
      const int code = ExchangeFailure();
      ui_.ShowMessage(" Please. Retry Port Open ", MessageIcon::None, "");
      Close();
      return code;
    }
    ConfirmedSettings = CurrentSettings;
    return kExitOk;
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
    switch (FindModuleLine(com.c_str(), &found)) {
      case LineSearchResult::kFound: {
        static const char* const parities[] = {"none", "odd", "even"};
        Say(com + " answers at " + LineText(found));
        std::fprintf(out_, "--baud %u --parity %s --stop %d --flow %s\n", unsigned(found.baudRate),
                     parities[found.parity < 3 ? found.parity : 0], found.stopBits == kStopTwo ? 2 : 1,
                     found.flowFlags == kFlowHandshake ? "on" : "off");
        return kExitOk;
      }
      case LineSearchResult::kNothingAnswered:
        Say(com + ": nothing answered at any of the " + std::to_string(kLineCandidateCount) +
            " line settings (is the module on, and are its command responses on?)");
        return kExitNoAnswer;
      case LineSearchResult::kPortError: {
        gComOpenError why{};
        gComLastOpenError(&why);
        Say(com + ": cannot open the port: " + gComOpenErrorText(why.reason));
        return kExitPort;
      }
      case LineSearchResult::kCancelled:
        break;
    }
    Say("cancelled");
    return kExitNoAnswer;
  }

  int Read() {
    if (const int code = OpenAndRead(args_.words[1]); code != kExitOk) return code;
    Close();
    if (args_.json) {
      PrintJson(CurrentSettings);
    } else {
      WriteSettingsEntries(out_, CurrentSettings);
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

  // Checks the KEY=value words (or that the one file opens) before anything
  // is sent.
  int CheckNewValues() {
    const std::vector<std::string> values(args_.words.begin() + 2, args_.words.end());
    if (!IsPairs(values[0])) {
      if (values.size() != 1) return Usage("write takes one settings file, or KEY=value words");
      std::FILE* file = std::fopen(values[0].c_str(), "r");
      if (file == nullptr) {
        Say(values[0] + ": " + std::strerror(errno));
        return kExitPort;
      }
      std::fclose(file);
      return kExitOk;
    }
    for (const std::string& pair : values) {
      const SettingsField* field = IsPairs(pair) ? FindSettingsField(pair.c_str()) : nullptr;
      if (field == nullptr || std::strcmp(field->key, "ATB") == 0) {
        return Usage("not a setting to write: " + pair +
                     " (keys: ATC ATD ATE ATG ATH ATK ATL ATM ATN ATO ATP ATQ ATR ATS ATX)");
      }
      const std::string value = pair.substr(4);
      std::size_t length = value.size();
      if (std::strcmp(field->key, "ATD") == 0) length -= std::size_t(std::count(value.begin(), value.end(), '-'));
      if (field->is_text ? length >= field->width : length != 1) {
        return Usage(std::string(field->key) +
                     (field->is_text ? " takes at most " + std::to_string(field->width - 1) + " characters"
                                     : " takes one character"));
      }
    }
    return kExitOk;
  }
  static bool IsPairs(const std::string& word) { return word.size() >= 4 && word[3] == '='; }

  // One "KEY=value" entry into CurrentSettings, as the file loader takes it.
  static void ApplyEntry(const std::string& entry) { ParseSettingsFileLine(entry.c_str()); }

  // The new values into CurrentSettings, over what the module reported.
  // Returns kExitOk, or the failure after its message.
  int TakeNewValues() {
    const std::vector<std::string> values(args_.words.begin() + 2, args_.words.end());
    const std::string address(CurrentSettings.ATB, strnlen(CurrentSettings.ATB, sizeof CurrentSettings.ATB));
    if (IsPairs(values[0])) {
      for (const std::string& pair : values) ApplyEntry(pair);
    } else {
      std::FILE* file = std::fopen(values[0].c_str(), "r");
      if (file == nullptr) {
        Say(values[0] + ": " + std::strerror(errno));
        return kExitPort;
      }
      char entry[kSettingsEntryMax + 2];
      while (std::fgets(entry, sizeof entry, file) != nullptr) {
        std::string text(entry);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        ApplyEntry(text);
      }
      std::fclose(file);
    }
    // The address is the module's own and never written.
    StoreTextField(CurrentSettings, *FindSettingsField("ATB"), address.c_str(), address.size(), false);
    // Each value goes out as one command line: a control character would end
    // it early and smuggle in a command of its own.
    for (const SettingsField& field : kSettingsFields) {
      const char* value = FieldIn(CurrentSettings, field);
      const std::size_t length = field.is_text ? strnlen(value, field.width) : 1;
      for (std::size_t c = 0; c < length; ++c) {
        const unsigned char ch = static_cast<unsigned char>(value[c]);
        if (ch < 0x20 && !(ch == 0 && !field.is_text)) {
          return Usage(std::string(field.key) + ": control characters are not allowed in a value");
        }
      }
    }
    return kExitOk;
  }

  int Write() {
    if (const int code = CheckNewValues(); code != kExitOk) return code;
    if (const int code = OpenAndRead(args_.words[1]); code != kExitOk) return code;
    if (const int code = TakeNewValues(); code != kExitOk) {
      Close();
      return code;
    }
    const ModuleSettings w = CurrentSettings;
    // The line choices come from the values, where the page takes them from
    // its controls: the port follows them after "ATL", "ATM", "ATK" and "ATC".
    SaveSettingLine line{0, -1};
    const int position = BaudListPositionOfCode(w.ATL);
    if (position >= 0) line.baudRate = kCodeRates[position];
    if (w.ATM >= '0' && w.ATM <= '2') line.parityPosition = w.ATM - '0';
    if (w.ATK == '0' || w.ATK == '1') PortSelection.stopBits = w.ATK == '1' ? kStopTwo : kStopOne;
    if (w.ATC == '0' || w.ATC == '1') PortSelection.flowFlags = w.ATC == '1' ? kFlowHandshake : kFlowNone;

    BusyFlag = 1;
    const PageVisit visit;
    const int done = RunSaveSettingSteps(w, line, visit);
    BusyFlag = 0;
    CurrentSettings = ConfirmedSettings;
    const bool port_failed = ui_.Last() == kSettingsPortOpenError;
    const int code = done != 0 ? kExitOk : port_failed ? kExitPort : ExchangeFailure();
    const PortLineSettings now = OpenedPortSettings.selection;
    Close();
    ui_.ShowMessage(done != 0 ? " Success " : " Save Setting Fail !! ", MessageIcon::None, "");
    if (done != 0) Say(args_.words[1] + " now at " + LineText(now));
    return code;
  }

  int FactoryReset() {
    if (const int code = OpenAndRead(args_.words[1]); code != kExitOk) return code;
    ModuleSettings w = CurrentSettings;
    BusyFlag = 1;
    const PageVisit visit;
    const int done = RunFactoryResetSteps(w, visit);
    BusyFlag = 0;
    CurrentSettings = ConfirmedSettings = w;
    const int code = done != 0 ? kExitOk : OpenedPortSettings.openFlag == 0 ? kExitPort : ExchangeFailure();
    const PortLineSettings now = OpenedPortSettings.selection;
    Close();
    ui_.ShowMessage(done != 0 ? " Success " : " Factory Reset Fail !! ", MessageIcon::None, "");
    if (done != 0) Say(args_.words[1] + " now at " + LineText(now));
    return code;
  }

  int At() {
    const std::string& command = args_.words[2];
    if (command.empty() || HasControlCharacter(command)) {
      return Usage("one AT command, without line ends or other control characters");
    }
    if (!Open(args_.words[1])) return kExitPort;
    const int answered = SendAtCommand(command.c_str(), "");
    std::string reply(AtResponseText(), std::size_t(AtResponseLength));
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

  const Args& args_;
  std::FILE* out_;
  std::FILE* err_;
  StderrUi ui_;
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
  const PageVisit visit;
  PortLineSettings lines[2] = {args_.line, args_.slave_line};
  ModuleSettings records[2] = {};
  uint32_t* const open_flags[2] = {&PortOpenFlag, &SecondPortOpenFlag};
  for (const PairSide side : {PairSide::kMaster, PairSide::kSlave}) {
    const int s = int(side);
    PortLineSettings& line = lines[s];
    std::snprintf(line.portName, sizeof line.portName, "%s", coms[s].c_str());
    if (side == PairSide::kSlave) {
      // The master's port gives way to the slave's.
      gComClose();
      PauseOnPage(visit, 200);
    } else {
      PortSelection = line;  // the master group's line is the shared one
    }
    if (OpenLine(line) == 0) {
      gComOpenError why{};
      gComLastOpenError(&why);
      Say(coms[s] + ": cannot open the port: " + gComOpenErrorText(why.reason));
      return kExitPort;
    }
    *open_flags[s] = 1;
    std::memset(&CurrentSettings, 0, sizeof CurrentSettings);
    uint8_t flow_flags = line.flowFlags;
    if (ReadPairModule(side, records[s], flow_flags, visit) == 0) {
      const int code = ExchangeFailure();
      gComClose();
      PortOpenFlag = SecondPortOpenFlag = 0;
      ui_.ShowMessage(" Please. Retry Port Open ", MessageIcon::None, "");
      return code;
    }
    // The module's own flow control is its line from now on.
    line.flowFlags = flow_flags;
    if (side == PairSide::kMaster) PortSelection.flowFlags = flow_flags;
  }

  BusyFlag = 1;
  const int paired = RunPairingSteps(PairLines{lines[0], lines[1]}, records[0], records[1], visit);
  BusyFlag = 0;
  int code = kExitOk;
  if (paired == 0) {
    // A reopen that failed leaves no port; the exchange after it has spoken
    // of silence.
    if (gComStatus() == 0) {
      gComOpenError why{};
      gComLastOpenError(&why);
      Say(std::string("cannot open the port again: ") + gComOpenErrorText(why.reason));
      code = kExitPort;
    } else {
      // Told by the failed exchange's message: a silent module's closing
      // "ATQ1" has answered after it.
      code = ui_.Last().find(kNoReplyText) != std::string::npos ? kExitNoAnswer : kExitModuleError;
    }
  }
  gComClose();
  PortOpenFlag = SecondPortOpenFlag = 0;
  ui_.ShowMessage(paired != 0 ? "Paring Success" : "Paring Fail", MessageIcon::None, "");
  if (paired != 0) {
    const auto address = [](const ModuleSettings& r) { return std::string(r.ATB, strnlen(r.ATB, kPairAddressChars)); };
    Say(coms[0] + " (master, " + address(records[0]) + ") and " + coms[1] + " (slave, " + address(records[1]) +
        ") are bonded to each other");
  }
  return code;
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
  ResetPortState();
  BusyFlag = 0;
  std::memset(&CurrentSettings, 0, sizeof CurrentSettings);
  std::memset(&ConfirmedSettings, 0, sizeof ConfirmedSettings);
  Run run(args, out, err);
  return run.Dispatch();
}

int cli_main(int argc, char** argv) { return RunCli(argc, argv, stdout, stderr); }
