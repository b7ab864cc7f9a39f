// The settings file DevInfo.cfg in the current directory.
//
// Sixteen lines in record order, each the key, '=', the value and '\n':
//   ATB=<text>  ATC=<char>  ATD=<text>  ATE=<char>  ATG=<text>  ATH=<char>
//   ATK=<char>  ATL=<char>  ATM=<char>  ATN=<text>  ATO=<char>  ATP=<text>
//   ATQ=<char>  ATR=<char>  ATS=<char>  ATX=<char>
// No header, version or checksum. A character field that is still 0 is
// written as a 0 byte between '=' and the line end, and reads back as 0.
//
// Window thread only. The file is opened and closed within each call.
#pragma once

#include <cstdio>

#include "module_settings.h"

inline constexpr char kSettingsFileName[] = "DevInfo.cfg";

// Longest entry handed to ParseSettingsFileLine; the rest of a longer line is
// skipped.
inline constexpr int kSettingsEntryMax = 1023;

// Message shown when DevInfo.cfg cannot be opened for reading (info icon).
inline constexpr char kFileNotFoundMessage[] = " File not found ! ";
// Message shown when DevInfo.cfg cannot be written (no icon).
inline constexpr char kFileWriteFailMessage[] = " DevInfo.cfg Write Fail !! ";

// Writes `record` to DevInfo.cfg. The lines go to a temporary file beside it,
// which is flushed to disk and then renamed over DevInfo.cfg, so a crash, a
// full disk or a power cut never leaves a truncated file where a good one
// stood. What a plain write kept is kept:
//   - a file without any write bit (or that the user may not write) is
//     refused, root included;
//   - a symbolic link is followed: the file it leads to is replaced, the link
//     stays (a link leading nowhere yet creates that file);
//   - the file keeps its owner, group and mode; where the user may not give
//     them to a new file, and where the folder takes no new file but the
//     file is writable, the file is rewritten in place and synced instead
//     (not crash-safe, the one case that cannot be).
// On failure the old file is left untouched, the temporary file is removed
// and kFileWriteFailMessage is shown. Returns 1 when written, 0 otherwise.
int WriteSettingsFile(ModuleSettings record);

// Reads DevInfo.cfg into `record` entry by entry (ParseSettingsFileLine for
// each line, without its '\n'). Returns 1 when the file was read; when it
// cannot be opened or a read fails (a folder named DevInfo.cfg opens but
// cannot be read), shows kFileNotFoundMessage with the information icon and
// returns 0 with `record` unchanged. Fields whose key does not occur in the
// file keep their values.
int ReadSettingsFile(ModuleSettings& record);

// Stores one entry ("ATN=Serial Adaptor") into `record`. The key is the
// first three characters, the value everything from index 4 (empty when the
// entry is shorter). Text keys (ATB ATD ATG ATN ATP) take the value as it
// stands, cut to fit their field, except that the bonded address (ATD) loses
// its '-' first, as everywhere else it is stored; character keys take its
// first character (0 for an empty value). Other keys are ignored. Values are
// not checked.
void ParseSettingsFileLine(ModuleSettings& record, const char* entry);

// The file format on an open stream, for the file operations above and for
// tests and fuzzing. Writing returns 1 when every byte was accepted by the
// stream; reading stores into `record` and returns the number of entries
// handed over.
int WriteSettingsEntries(std::FILE* stream, const ModuleSettings& record);
int ReadSettingsEntries(std::FILE* stream, ModuleSettings& record);
