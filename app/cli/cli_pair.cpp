// pair COMa COMb: the Device Pairing page's two group opens and Paring.
#include "cli_run.h"

#include <cstring>
#include <string_view>

#include "at_exchange.h"
#include "comwire.h"
#include "running_operation.h"

namespace cli {

namespace {

// The part of the no-answer message after the command.
const std::string_view kNoReplyText = std::string_view(kAtNoReplyFormat).substr(3);

}  // namespace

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

}  // namespace cli
