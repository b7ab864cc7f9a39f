// The pairing page's module steps: the read when a group opens, and the
// pairing of the two modules.
#include "paring_steps.h"

#include <cstring>
#include <initializer_list>

#include "at_exchange.h"
#include "comwire.h"
#include "pauses.h"

namespace {

// Makes a silent module silent again after ResponsesOn(): as text, since it
// may not acknowledge it.
void ResponsesOff(AtBuffers& buffers) {
  SendAtText(buffers, "ATQ", "1\r");
  WaitAtResponse(buffers);
}

// "ATD=" + the other module's address, within its module's quiet-mode
// bracket. The bracket is closed after a failure only when `close_on_failure`.
int SendBondedAddress(AtBuffers& buffers, const ModuleSettings& module, const ModuleSettings& other,
                      bool close_on_failure, const CancelScope& scope) {
  char argument[kStepArgumentSize] = {};
  argument[0] = '=';
  std::memcpy(argument + 1, other.ATB, strnlen(other.ATB, kPairAddressChars));
  const bool silent = module.ATQ == '1';
  if (silent) ResponsesOn(buffers);
  if (scope.Cancelled()) return 0;
  const int bonded = Exchange(buffers, "ATD", argument);
  if (silent && (bonded != 0 || close_on_failure)) ResponsesOff(buffers);
  return bonded;
}

}  // namespace

int ReadPairModule(AtBuffers& buffers, PairSide side, ModuleSettings& read, uint8_t& flow_flags,
                   const CancelScope& scope) {
  char saved_atq = 0;
  if (ReadModuleAndAddress(buffers, read, &saved_atq) == 0) return 0;
  flow_flags = read.ATC == '0' ? kFlowNone : kFlowHandshake;
  const char role = RoleOf(side);
  const char other_role = side == PairSide::kMaster ? '1' : '0';
  if (read.ATR == other_role) {
    const char argument[2] = {role, '\0'};
    if (Exchange(buffers, "ATR", argument) == 0) return 0;
    if (CancellablePause(scope, kSettlePauseMs) == 0) return 0;  // the radio restarts in its new role
  }
  if (saved_atq == '1' && Exchange(buffers, "ATQ", "1") == 0) return 0;
  return 1;
}

int StoreBoxAddress(ModuleSettings& record, std::string_view text) {
  std::size_t characters = 0;
  for (char c : text) characters += c == '-' ? 0 : 1;
  if (characters > kPairAddressChars) return 0;
  StoreTextField(record, *FindSettingsField("ATB"), text.data(), text.size(), true);
  return 1;
}

int RunPairingSteps(Session& session, const PairLines& lines, const ModuleSettings& master, const ModuleSettings& slave,
                    const CancelScope& scope, OpenFailure* failure) {
  // Each address goes out inside the other module's "ATD=" line: one that
  // would end that line early is refused before anything is sent.
  for (const ModuleSettings* module : {&slave, &master}) {
    if (CheckValueForLine("ATD", std::string_view(module->ATB, strnlen(module->ATB, kPairAddressChars))) == 0) {
      return 0;
    }
  }
  // The port the page holds gives way to the master's; the groups keep their
  // own open flags.
  uint32_t master_open = 0;
  if (ReopenPort(session, lines.master, master_open, scope, failure) == 0) return 0;
  // A master that failed is left as it is and the slave is not contacted.
  if (SendBondedAddress(session.Buffers, master, slave, false, scope) == 0) return 0;
  gComClose();
  if (scope.Cancelled()) return 0;
  // Not tested: with no port open the slave's exchange fails with its own message.
  OpenLine(session.LastOpen, lines.slave, failure);
  return SendBondedAddress(session.Buffers, slave, master, true, scope);
}
