// The exchanges with a module that the pages share, without any widget. A
// page's own sequence is a short list of these; tests call them without a
// window.
//
// Results follow the command layer: 1 done, 0 stopped; the operation that
// failed has shown its own message box (none of the steps here adds one).
// Window thread only; the waits keep dispatching UI messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "at_buffers.h"
#include "cancel_scope.h"
#include "module_settings.h"
#include "session.h"

// Size of a command argument built by a step.
inline constexpr int kStepArgumentSize = 256;

// One exchange: SendAtCommand(key, argument) and, when the module answered,
// ParseAtResponse into a zero-filled reply buffer. 1 when both succeeded.
// The lines of a settings dump are not stored (ReadSettingsDump stores them).
int Exchange(AtBuffers& buffers, const char* key, const char* argument);

// The settings dump: Exchange("ATI", "1") with each dump line stored into
// `read` (fields the dump does not name keep their values).
int ReadSettingsDump(AtBuffers& buffers, ModuleSettings& read);

// Makes a silent module (ATQ '1') answer again: "ATQ" "0\r", then a wait
// whose result does not matter (a silent module may not acknowledge it).
void ResponsesOn(AtBuffers& buffers);

// The one rule for what a step may send (setting_values.h): 1 when `value`
// may go out in a command of `key`; 0 after the box kControlCharacterFormat
// (with the key) when it holds a control character. Sequences check their
// values with it before their first command, so nothing of them is sent.
int CheckValueForLine(const char* key, std::string_view value);

// Reads the module into `read`: "ATI1" (the dump), then "ATB?" (the address,
// stored without '-'). A silent module is made to answer with ResponsesOn()
// before "ATB?". `saved_atq` receives the module's ATQ as the dump reported
// it, also when a later step failed; the caller switches a silent module back
// with Exchange("ATQ", "1") at the end of its sequence. On failure `read`
// holds whatever the dump had stored.
int ReadModuleAndAddress(AtBuffers& buffers, ModuleSettings& read, char* saved_atq);

// Waits `milliseconds` while UI messages are dispatched; 0 when the running
// operation was ended before or meanwhile (the sequence then stops without
// sending more).
int CancellablePause(const CancelScope& scope, uint32_t milliseconds);

// Closes the port, clears `open_flag`, waits 200 ms and opens the port with
// `line` (recorded in session.LastOpen); `open_flag` becomes 1 when it
// opened. Returns the open's result; why it failed goes to `failure` when
// given. When the running operation is ended before or during the pause the
// port stays closed and the result is 0 (`failure` untouched).
int ReopenPort(Session& session, const PortLineSettings& line, uint32_t& open_flag, const CancelScope& scope,
               OpenFailure* failure = nullptr);

// Test seam: called at the start of every pause that CancellablePause and
// ReopenPort make, with its length, before the scope is checked. The program
// never sets it; tests act "during" a pause (a tab change, a menu command) at
// an exact step of a sequence. nullptr removes it.
using PauseObserver = void (*)(uint32_t milliseconds);
void SetPauseObserver(PauseObserver observer);
