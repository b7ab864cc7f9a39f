// The line options of vatrolink-cli (--baud, --parity, --stop, --flow): read
// into the line settings a port is opened with, and written back as the exact
// options that reach a module, for the next command of a script.
#pragma once

#include <cstdint>
#include <string>

#include "module_settings.h"
#include "port_state.h"

// Whether `word` is one of the four options.
bool IsLineOption(const std::string& word);

// One option and its value into `line`; returns the complaint about a bad
// value ("baud rate is one of 1200 2400 ... 115200, not 14400"), or "".
std::string ApplyLineOption(const std::string& option, const std::string& value, PortLineSettings& line);

// "--baud 9600 --parity none --stop 1 --flow on".
std::string LineOptions(const PortLineSettings& line);

// The line a module holding `record` listens at: its baud rate code (ATL),
// parity (ATM), stop bits (ATK) and flow control (ATC). A field without a
// value the program lists keeps what `line` has.
PortLineSettings ModuleLine(const ModuleSettings& record, PortLineSettings line);
