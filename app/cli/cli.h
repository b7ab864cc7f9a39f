// vatrolink-cli: the module's settings from a command line, on the same
// command layer and steps as the program's pages (no window, no Qt).
//
// Messages of the command layer (the boxes of the program) and the tool's own
// go to `err` in plain words; results (ports, lines, settings) go to `out`.
// One module per run: configuring many is a shell loop.
#pragma once

#include <cstdio>

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoAnswer = 1;     // the module did not answer (or no line answered)
inline constexpr int kExitModuleError = 2;  // the module answered ERROR, or a reply made no sense
inline constexpr int kExitPort = 3;         // the port (or a settings file) could not be opened
inline constexpr int kExitUsage = 64;       // bad command line

// Runs one command line; argv[0] is the program's name.
int RunCli(int argc, char** argv, std::FILE* out, std::FILE* err);
// RunCli on the process's standard output and error.
int cli_main(int argc, char** argv);

// The usage text printed by --help.
extern const char kCliUsage[];
