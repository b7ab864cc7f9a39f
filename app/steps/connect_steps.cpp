/*
 * Each step chains AT exchanges and cancellable pauses and returns 0 at the first exchange that
 * fails or pause that is ended, so nothing after it is sent. A field of `module` changes only
 * after the module acknowledged the new value. RunInquiry loops over transport waits and feeds
 * each chunk to an InquiryScanner until the scanner, the user, the limit, the port or the cancel
 * scope ends it.
 */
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
int ChangeSetting(AtBuffers& buffers, const CancelScope& scope, const char* key, char value, char& field) {
  // The one-character value becomes a NUL-terminated argument for Exchange.
  const char argument[2] = {value, '\0'};
  if (Exchange(buffers, key, argument) == 0) return 0;
  // Set only after the acknowledgement, so a failed exchange leaves the value as it was read.
  field = value;
  return CancellablePause(scope, kSettlePauseMs);
}

}  // namespace

int PrepareMasterModule(AtBuffers& buffers, ModuleSettings& module, const CancelScope& scope) {
  // Filled by ReadModuleAndAddress; a '1' here makes the last step put the module back to silent.
  char saved_atq = 0;
  if (ReadModuleAndAddress(buffers, module, &saved_atq) == 0) return 0;
  if (module.ATR == '1') {
    ShowMessageBox(" Change to the Master Role ");
    if (ChangeSetting(buffers, scope, "ATR", '0', module.ATR) == 0) return 0;
  }
  // Short-circuit: the exchange is sent only when auto-connect reads '0'.
  if (module.ATO == '0' && ChangeSetting(buffers, scope, "ATO", '1', module.ATO) == 0) {
    return 0;
  }
  if (saved_atq == '1' && Exchange(buffers, "ATQ", "1") == 0) return 0;
  return 1;
}

uint8_t ModuleFlowFlags(const ModuleSettings& module) { return module.ATC == '0' ? kFlowNone : kFlowHandshake; }

InquiryCheck PrepareInquiry(AtBuffers& buffers, const CancelScope& scope, char saved_atq, const ModuleSettings& snapshot,
                            ModuleSettings& module) {
  if (saved_atq == '1') ResponsesOn(buffers);
  // The decisions read `snapshot`, so the changes this call writes into `module` do not alter
  // them.
  if (snapshot.ATR != '0') return InquiryCheck::kNotMaster;
  if (snapshot.ATO == '0' && ChangeSetting(buffers, scope, "ATO", '1', module.ATO) == 0) {
    return InquiryCheck::kFailed;
  }
  if (snapshot.ATH == '0' && ChangeSetting(buffers, scope, "ATH", '1', module.ATH) == 0) {
    return InquiryCheck::kFailed;
  }
  return InquiryCheck::kReady;
}

InquiryEnd RunInquiry(AtBuffers& buffers, const CancelScope& scope, const InquiryHooks& hooks) {
  InquiryScanner scanner;
  SendAtText(buffers, "ATF", "?\r");
  const uint32_t start = gComTick();
  hooks.started(start);
  for (;;) {
    if (scope.Cancelled()) return InquiryEnd::kEnded;
    // The port went away (its device was removed): nothing more can come.
    // The page cancels the wait under way when that happens.
    if (gComStatus() == 0) return InquiryEnd::kComplete;
    // Cleared on every pass so the strnlen below counts only bytes of this wait.
    std::memset(buffers.AtResponseBuffer, 0, sizeof buffers.AtResponseBuffer);
    buffers.AtResponseLength = 0;
    const int complete = VatroBT_WaitResponse(buffers.AtResponseBuffer, &buffers.AtResponseLength, 0);
    if (scope.Cancelled()) return InquiryEnd::kEnded;
    // A cancelled wait counts nothing, but the bytes it took are in the
    // zero-filled buffer: the lines complete before the cancel are listed.
    std::size_t taken = static_cast<std::size_t>(buffers.AtResponseLength);
    if (complete == 0 && taken == 0) taken = strnlen(buffers.ResponseText(), sizeof buffers.AtResponseBuffer - 1);
    if (scanner.Feed(std::string_view(buffers.ResponseText(), taken), hooks.list)) return InquiryEnd::kComplete;
    // Tested after the feed, so lines already received are listed before the search stops.
    if (!hooks.searching()) return InquiryEnd::kCancelled;
    // Unsigned subtraction keeps the elapsed time right across a wrap of the tick counter.
    if (gComTick() - start >= kInquiryLimitMs) return InquiryEnd::kComplete;
  }
}

const char* CancelInquiry(AtBuffers& buffers) {
  SendAtText(buffers, "AT", "\r");
  if (WaitAtResponse(buffers) == 0) return " AT Command : None Response ";
  // "OK" anywhere in the reply counts as success.
  return std::strstr(buffers.ResponseText(), "OK") != nullptr ? " Cancel Searching Complete. "
                                                         : " Cancel Serching Fail !! ";
}

int ConnectToDevice(AtBuffers& buffers, int number, char saved_atq) {
  if (saved_atq == '1') ResponsesOn(buffers);
  char argument[kStepArgumentSize] = {};
  // Decimal text, e.g. 3 gives "3" and the command "ATA3".
  std::snprintf(argument, sizeof argument, "%d", number);
  return Exchange(buffers, "ATA", argument);
}

int DisconnectFromDevice(AtBuffers& buffers, ModuleSettings& module, const CancelScope& scope, char saved_atq) {
  // The escape needs a guard time of silence on both sides of "+++".
  SendAtText(buffers, " ", "");
  if (CancellablePause(scope, kEscapeGuardPauseMs) == 0) return 0;
  SendAtText(buffers, "+++", "");
  // Both a complete answer and an "OK\r\n" inside it are required.
  if (WaitAtResponse(buffers) == 0 || std::strstr(buffers.ResponseText(), "OK\r\n") == nullptr) return 0;
  if (CancellablePause(scope, kEscapeGuardPauseMs) == 0) return 0;

  if (SendAtCommand(buffers, "ATH", "0") == 0) {
    ShowMessageBox(" Switch to Enters undiscoverable mode Error. ");
    return 0;
  }
  char reply[kAtReplyCapacity] = {};
  int32_t length = 0;
  // A reply that does not parse stops here, before ATH is recorded as '0'.
  if (ParseAtResponse(buffers, nullptr, reply, &length, sizeof reply) == 0) return 0;
  module.ATH = '0';
  if (CancellablePause(scope, kSettlePauseMs) == 0) return 0;
  if (saved_atq == '1' && Exchange(buffers, "ATQ", "1") == 0) return 0;
  return 1;
}
