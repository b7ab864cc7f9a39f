// Parser for the lines of the settings dump that the module sends in answer
// to "ATI1" (ParseAtResponse hands each dump line over).
#pragma once

#include "module_settings.h"

// Stores one dump line into `record`. `line` is the line without its
// "\r\n", NUL-terminated.
//
//   - A line without a comma is ignored.
//   - The key is the first three characters, the value starts at index 4
//     (whatever the fourth character is); a text value ends at the line's
//     first comma.
//   - Character keys (ATC ATE ATH ATK ATL ATM ATO ATQ ATR ATS ATX) take the
//     character at index 4.
//   - ATD takes the value with every '-' removed; ATG, ATN and ATP take it as
//     it stands. A value longer than its field is cut to fit.
//   - Any other key, ATB among them, is ignored.
// Only the field of the line's key changes. The line is not modified.
void ParseSettingsDumpLine(ModuleSettings& record, char* line);
