#include "connect_steps.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "at_exchange.h"
#include "at_reply_parser.h"
#include "comwire.h"
#include "host_ui.h"
#include "pauses.h"

namespace {

// An exchange that changes one setting, then the settle pause.
int ChangeSetting(const CancelScope& scope, const char* key, char value, char& field) {
  const char argument[2] = {value, '\0'};
  if (Exchange(key, argument) == 0) return 0;
  field = value;
  return CancellablePause(scope, kSettlePauseMs);
}

}  // namespace

int PrepareMasterModule(const CancelScope& scope) {
  char saved_atq = 0;
  if (ReadModuleAndAddress(&saved_atq) == 0) return 0;
  if (CurrentSettings.ATR == '1') {
    ShowMessageBox(" Change to the Master Role ");
    if (ChangeSetting(scope, "ATR", '0', CurrentSettings.ATR) == 0) return 0;
  }
  if (CurrentSettings.ATO == '0' && ChangeSetting(scope, "ATO", '1', CurrentSettings.ATO) == 0) {
    return 0;
  }
  if (saved_atq == '1' && Exchange("ATQ", "1") == 0) return 0;
  return 1;
}

uint8_t ModuleFlowFlags() { return CurrentSettings.ATC == '0' ? kFlowNone : kFlowHandshake; }

InquiryCheck PrepareInquiry(const CancelScope& scope, char saved_atq, const ModuleSettings& snapshot) {
  if (saved_atq == '1') ResponsesOn();
  if (snapshot.ATR != '0') return InquiryCheck::kNotMaster;
  if (snapshot.ATO == '0' && ChangeSetting(scope, "ATO", '1', CurrentSettings.ATO) == 0) {
    return InquiryCheck::kFailed;
  }
  if (snapshot.ATH == '0' && ChangeSetting(scope, "ATH", '1', CurrentSettings.ATH) == 0) {
    return InquiryCheck::kFailed;
  }
  return InquiryCheck::kReady;
}

InquiryEnd RunInquiry(const CancelScope& scope, const InquiryHooks& hooks) {
  InquiryScanner scanner;
  SendAtText("ATF", "?\r");
  const uint32_t start = gComTick();
  hooks.started(start);
  for (;;) {
    if (scope.Cancelled()) return InquiryEnd::kEnded;
    // The port went away (its device was removed): nothing more can come.
    // The page cancels the wait under way when that happens.
    if (gComStatus() == 0) return InquiryEnd::kComplete;
    std::memset(AtResponseBuffer, 0, sizeof AtResponseBuffer);
    AtResponseLength = 0;
    const int complete = VatroBT_WaitResponse(AtResponseBuffer, &AtResponseLength, 0);
    if (scope.Cancelled()) return InquiryEnd::kEnded;
    // A cancelled wait counts nothing, but the bytes it took are in the
    // zero-filled buffer: the lines complete before the cancel are listed.
    std::size_t taken = static_cast<std::size_t>(AtResponseLength);
    if (complete == 0 && taken == 0) taken = strnlen(AtResponseText(), sizeof AtResponseBuffer - 1);
    if (scanner.Feed(std::string_view(AtResponseText(), taken), hooks.list)) return InquiryEnd::kComplete;
    if (!hooks.searching()) return InquiryEnd::kCancelled;
    if (gComTick() - start >= kInquiryLimitMs) return InquiryEnd::kComplete;
  }
}

const char* CancelInquiry() {
  SendAtText("AT", "\r");
  if (WaitAtResponse() == 0) return " AT Command : None Response ";
  return std::strstr(AtResponseText(), "OK") != nullptr ? " Cancel Searching Complete. "
                                                         : " Cancel Serching Fail !! ";
}

int ConnectToDevice(int number, char saved_atq) {
  if (saved_atq == '1') ResponsesOn();
  char argument[kStepArgumentSize] = {};
  std::snprintf(argument, sizeof argument, "%d", number);
  return Exchange("ATA", argument);
}

int DisconnectFromDevice(const CancelScope& scope, char saved_atq) {
  // The escape needs a guard time of silence on both sides of "+++".
  SendAtText(" ", "");
  if (CancellablePause(scope, kEscapeGuardPauseMs) == 0) return 0;
  SendAtText("+++", "");
  if (WaitAtResponse() == 0 || std::strstr(AtResponseText(), "OK\r\n") == nullptr) return 0;
  if (CancellablePause(scope, kEscapeGuardPauseMs) == 0) return 0;

  if (SendAtCommand("ATH", "0") == 0) {
    ShowMessageBox(" Switch to Enters undiscoverable mode Error. ");
    return 0;
  }
  char reply[kAtReplyCapacity] = {};
  int32_t length = 0;
  if (ParseAtResponse(reply, &length, sizeof reply) == 0) return 0;
  CurrentSettings.ATH = '0';
  if (CancellablePause(scope, kSettlePauseMs) == 0) return 0;
  if (saved_atq == '1' && Exchange("ATQ", "1") == 0) return 0;
  return 1;
}
