/*
 * Carries out the module exchanges the pages share. Each command goes through ExchangeInto, which
 * reports the step, sends, and then parses the reply; the dump's lines are stored only when a
 * settings record is passed. Pauses and port reopens check the cancel scope before and after the
 * wait. A test-only observer is told each pause's length before anything else happens.
 */
#include "module_steps.h"

#include <cstdio>

#include "at_exchange.h"
#include "at_reply_parser.h"
#include "comwire.h"
#include "host_ui.h"
#include "module_settings.h"
#include "pauses.h"
#include "sequence_progress.h"
#include "setting_values.h"

namespace {

// The step is reported before sending, so progress shows it even when the send fails. The reply
// buffer is local and thrown away: only the parse result counts, and a null `dump` leaves the
// dump's lines unstored.
int ExchangeInto(AtBuffers& buffers, const char* key, const char* argument, ModuleSettings* dump) {
  char reply[kAtReplyCapacity] = {};
  int32_t length = 0;
  ReportSequenceStep(buffers.Progress, key);
  if (SendAtCommand(buffers, key, argument) == 0) return 0;
  return ParseAtResponse(buffers, dump, reply, &length, sizeof reply);
}

}  // namespace

int Exchange(AtBuffers& buffers, const char* key, const char* argument) {
  return ExchangeInto(buffers, key, argument, nullptr);
}

int ReadSettingsDump(AtBuffers& buffers, ModuleSettings& read) { return ExchangeInto(buffers, "ATI", "1", &read); }

int CheckValueForLine(const char* key, std::string_view value) {
  if (!HasControlCharacter(value)) return 1;
  char message[64];
  std::snprintf(message, sizeof message, kControlCharacterFormat, key);
  ShowMessageBox(message);
  return 0;
}

void ResponsesOn(AtBuffers& buffers) {
  SendAtText(buffers, "ATQ", "0\r");
  WaitAtResponse(buffers);
}

int ReadModuleAndAddress(AtBuffers& buffers, ModuleSettings& read, char* saved_atq) {
  const int dumped = ReadSettingsDump(buffers, read);
  *saved_atq = read.ATQ;
  // `*saved_atq` was taken before this check, so the caller can restore quiet mode even when the
  // dump failed.
  if (dumped == 0) return 0;
  // A silent module would not answer "ATB?", so responses are turned on first.
  if (*saved_atq == '1') ResponsesOn(buffers);
  char address[kAtReplyCapacity] = {};
  int32_t length = 0;
  // The address is parsed into its own buffer with no settings record; `length` tells
  // StoreTextField how many bytes to keep.
  if (SendAtCommand(buffers, "ATB", "?") == 0 ||
      ParseAtResponse(buffers, nullptr, address, &length, sizeof address) == 0) {
    return 0;
  }
  StoreTextField(read, *FindSettingsField("ATB"), address, std::size_t(length), true);
  return 1;
}

namespace {
// A test seam, kept program-wide: the tests set it around a whole fixture,
// sessions and windows coming and going inside; the program never sets it.
PauseObserver g_pause_observer = nullptr;  // window thread only
}  // namespace

void SetPauseObserver(PauseObserver observer) { g_pause_observer = observer; }

int CancellablePause(const CancelScope& scope, uint32_t milliseconds) {
  // The observer runs before the cancel check, so a test sees every pause, including one that a
  // cancel then skips.
  if (g_pause_observer != nullptr) g_pause_observer(milliseconds);
  if (scope.Cancelled()) return 0;
  DelayWithMessages(milliseconds);
  // The scope is checked again, because a cancel can arrive while messages are dispatched during
  // the wait.
  return scope.Cancelled() ? 0 : 1;
}

int ReopenPort(Session& session, const PortLineSettings& line, uint32_t& open_flag, const CancelScope& scope,
               OpenFailure* failure) {
  if (scope.Cancelled()) return 0;  // the operation's end has closed the port already
  gComClose();
  // The flag is cleared right after closing, so a cancel during the pause leaves it 0, matching
  // the closed port.
  open_flag = 0;
  if (CancellablePause(scope, kPortSwitchPauseMs) == 0) return 0;
  const int opened = OpenLine(session.LastOpen, line, failure);
  if (opened != 0) open_flag = 1;
  return opened;
}
