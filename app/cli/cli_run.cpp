// A run's dispatch and what every command shares: usage errors, the line
// (or --line auto), the open and the read after it, the failures' words;
// and the small commands ports, find-line and at.
#include "cli_run.h"

#include "at_exchange.h"
#include "com_name.h"
#include "comwire.h"
#include "line_options.h"
#include "portmap.h"
#include "setting_values.h"

namespace cli {

namespace {

// portmap::ComNumber returns nonzero for a COM name. Zero means the word is not one.
bool IsComName(const std::string& name) { return portmap::ComNumber(name) != 0; }

}  // namespace

std::string LineText(const PortLineSettings& line) {
  char text[64];
  DescribeLine(line, text, sizeof text);
  return text;
}

// Every check here runs before a port is opened, so a usage error never reaches a module. The
// InstallUi guard is held for the whole dispatch, including the command it runs.
int Run::Dispatch() {
  const InstallUi installed(&ui_);
  const std::vector<std::string>& words = args_.words;
  // words[0] exists because RunCli builds a Run only when words is non-empty.
  const std::string& command = words[0];
  if (args_.slave_options && command != "pair") return Usage("the --slave-* options are for pair only");
  if (args_.json && command != "read" && command != "write") {
    return Usage("--json is for read and write: " + command + " has no JSON output");
  }
  if ((args_.all || args_.changed) && command != "write") return Usage("--all and --changed are for write only");
  if (args_.all && args_.changed) return Usage("write takes --all or --changed, not both");
  if (args_.line_auto) {
    // ports opens no port, and find-line runs its own search, so --line auto would have nothing to
    // do for either.
    if (command == "ports" || command == "find-line") return Usage("--line auto is for commands that open a port");
    if (args_.line_options || args_.slave_options) {
      return Usage("--line auto finds the line: leave out --baud, --parity, --stop and --flow");
    }
  }
  // Expect counts the command word too: "read COM3" is 2 words. write needs a value or a file
  // after the COM name, so it takes 3 to 1000 words.
  if (command == "ports") return Expect(1, 1) ? Ports() : kExitUsage;
  if (command == "find-line") return Expect(2, 2) && ComArg(1) ? FindLine() : kExitUsage;
  if (command == "read") return Expect(2, 2) && ComArg(1) ? Read() : kExitUsage;
  if (command == "write") return Expect(3, 1000) && ComArg(1) ? Write() : kExitUsage;
  if (command == "factory-reset") return Expect(2, 2) && ComArg(1) ? FactoryReset() : kExitUsage;
  // Both ports are checked here. Pair itself rejects the same port given twice.
  if (command == "pair") return Expect(3, 3) && ComArg(1) && ComArg(2) ? Pair() : kExitUsage;
  if (command == "at") return Expect(3, 3) && ComArg(1) ? At() : kExitUsage;
  return Usage("unknown command " + command);
}

int Run::Usage(const std::string& why) {
  std::fprintf(err_, "%s: %s (see %s --help)\n", kProgram, why.c_str(), kProgram);
  return kExitUsage;
}

bool Run::Expect(std::size_t least, std::size_t most) {
  const std::size_t n = args_.words.size();
  if (n >= least && n <= most) return true;
  Usage(n < least ? "missing arguments for " + args_.words[0] : "too many arguments for " + args_.words[0]);
  return false;
}

bool Run::ComArg(std::size_t index) {
  if (IsComName(args_.words[index])) return true;
  Usage("not a COM name: " + args_.words[index] + " (COM1 to COM99)");
  return false;
}

// Without --line auto, `line` is returned as given. With it, only baud, parity, stop bits and flow
// are copied from the line found, so the caller's portName is kept.
int Run::ChooseLine(const std::string& com, PortLineSettings& line) {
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

// kFound and kCancelled fall out of the switch to "cancelled". Both callers return before this on
// kFound, so in practice only a cancel gets there.
int Run::LineSearchFailure(const std::string& com, LineSearchResult result, const OpenFailure& failure) {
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

int Run::PortFailure(const std::string& com, const OpenFailure& failure) {
  char why[512];
  DescribeOpenFailure(failure, why, sizeof why);
  // A port that went away during the line search leaves no failed open.
  if (why[0] == '\0') std::snprintf(why, sizeof why, "the device went away");
  Say(com + ": " + kCannotOpenPortText + ": " + why);
  return kExitPort;
}

int Run::Open(const std::string& com) {
  // Each open starts from the command-line line, which ChooseLine may replace. The COM name is
  // written after that, and snprintf cuts a name that is too long for portName.
  session_.PortSelection = args_.line;
  if (const int code = ChooseLine(com, session_.PortSelection); code != kExitOk) return code;
  std::snprintf(session_.PortSelection.portName, sizeof session_.PortSelection.portName, "%s", com.c_str());
  OpenFailure failure{};
  if (OpenSessionPort(session_, failure) == 0) return PortFailure(com, failure);
  return kExitOk;
}

// The port is closed first, and then the session is told it is closed.
void Run::Close() {
  gComClose();
  session_.PortClosed();
}

// The exit code is read from the session buffers' response length before the port is closed.
int Run::ReadOpened(ModuleRead what) {
  if (ReadAfterPortOpen(session_, what, CancelScope(session_)) != 0) return kExitOk;
  const int code = ExchangeFailure();
  ui_.ShowMessage(kRetryPortOpenMessage, MessageIcon::None, "");
  Close();
  return code;
}

int Run::OpenAndRead(const std::string& com) {
  if (const int code = Open(com); code != kExitOk) return code;
  return ReadOpened(ModuleRead::kSettings);
}

// One line per port: the COM name, a tab, then the device.
int Run::Ports() {
  for (const portmap::PortEntry& port : portmap::ListPorts()) {
    std::fprintf(out_, "%s\t%s\n", port.com_name.c_str(), port.device.c_str());
  }
  return kExitOk;
}

// The readable line goes to `err`. Only the option form goes to `out`, so `out` holds nothing but
// the line options.
int Run::FindLine() {
  const std::string& com = args_.words[1];
  PortLineSettings found{};
  OpenFailure failure{};
  const LineSearchResult result = FindModuleLine(com.c_str(), &found, nullptr, nullptr, &failure);
  if (result != LineSearchResult::kFound) return LineSearchFailure(com, result, failure);
  Say(com + " answers at " + LineText(found));
  std::fprintf(out_, "%s\n", LineOptions(found).c_str());
  return kExitOk;
}

int Run::At() {
  const std::string& command = args_.words[2];
  // Empty commands and commands with control characters are refused before the port is opened.
  if (command.empty() || HasControlCharacter(command)) {
    return Usage("one AT command, without line ends or other control characters");
  }
  if (const int code = Open(args_.words[1]); code != kExitOk) return code;
  const int answered = SendAtCommand(session_.Buffers, command.c_str(), "");
  // The reply is copied, using its recorded length, before Close.
  std::string reply(session_.Buffers.ResponseText(), std::size_t(session_.Buffers.AtResponseLength));
  Close();
  if (answered == 0) return kExitNoAnswer;
  std::string shown;
  // Carriage returns are dropped, so "OK\r\n" prints as "OK\n".
  for (char c : reply) {
    if (c != '\r') shown += c;
  }
  std::fputs(shown.c_str(), out_);
  // A reply starting with "ERROR" exits 2, and any other reply exits 0. Silence has already
  // returned 1.
  return reply.compare(0, 5, "ERROR") == 0 ? kExitModuleError : kExitOk;
}

}  // namespace cli
