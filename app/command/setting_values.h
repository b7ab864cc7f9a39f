// What a value may hold on its way to the module: the one rule every page and
// the command line apply before a command goes out.
//
// A command line ends at its carriage return, so a value that carries a
// control character would end its command early and send the rest as a
// command of its own ("1234" CR "ATR1"). Such a value is refused before
// anything of the sequence is sent. The command line checks further what the
// module accepts for each setting (its characters, digits and lengths), so a
// script learns of a bad value before the module is half-written.
//
// No state; any thread.
#pragma once

#include <string>
#include <string_view>

#include "module_settings.h"

// A byte that acts on the line instead of being text: C0 controls (CR ends a
// command, LF, BS, ESC ...) and DEL.
bool IsControlByte(unsigned char byte);
bool HasControlCharacter(std::string_view text);

// Shown when a sequence refuses a value; %s is the setting's key ("ATN").
inline constexpr char kControlCharacterFormat[] = " %s : Control Character in the Value !! ";

// Checks `value` (as given, the bonded address with or without '-') for the
// setting `field` against what the module accepts: control characters, the
// setting's characters and length. Returns "" when it may be sent, else a
// complaint that names the key and the values it takes:
//   "ATC takes 0 (flow control off) or 1 (on), not \"x\"".
// ATB is the module's own address and is never written: always a complaint.
std::string CheckSettingValue(const SettingsField& field, std::string_view value);

// The values the setting `field` takes, in words ("0 (master) or 1 (slave)").
const char* AllowedValues(const SettingsField& field);
