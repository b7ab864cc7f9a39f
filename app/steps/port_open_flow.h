// Port Open and the read behind it, one flow for the pages and the command
// line: the open of the session's port, the read after it with its failure
// path (close, 200 ms, retry), and a pairing group's open and read of its
// module. The callers show the results: an open's failure with
// DescribeOpenFailure (open_failure.h), a failed read with
// kRetryPortOpenMessage.
//
// Results follow module_steps.h: 1 done, 0 stopped. Window thread only.
#pragma once

#include <cstdint>

#include "module_steps.h"
#include "paring_steps.h"
#include "session.h"

inline constexpr char kRetryPortOpenMessage[] = " Please. Retry Port Open ";

// Opens session.PortSelection as the session's port (recorded in LastOpen);
// PortOpenFlag becomes 1. 0 with `failure` filled when it did not open.
// Shows nothing.
int OpenSessionPort(Session& session, OpenFailure& failure);

// What the read after Port Open asks the module for.
enum class ModuleRead {
  kSettings,  // the dump and the address (ReadModuleSettings)
  kDumpOnly,  // the dump alone
};

// The read after Port Open: OpenedPortSettings takes the line just opened,
// CurrentSettings what the module reported (fields it did not report keep
// their values), and ConfirmedSettings a copy of it. When the read fails
// while the user stays, the port closes, 200 ms pass and PortOpenFlag is
// cleared; the caller then asks for a retry. 0 on failure or when the user
// left (`scope`).
int ReadAfterPortOpen(Session& session, ModuleRead what, const CancelScope& scope);

// The failure path of a read after Port Open: the port closes, 200 ms pass
// (the window keeps running) and PortOpenFlag is cleared.
void CloseAfterFailedRead(Session& session);

// The pairing page's record of `side`'s module: MasterSettings or
// SlaveSettings.
inline ModuleSettings& PairRecord(Session& session, PairSide side) {
  return side == PairSide::kMaster ? session.MasterSettings : session.SlaveSettings;
}

// A pairing group's open: the library port goes to `line`, directly or, when
// the other group's module holds it (`other_open`), through ReopenPort (close,
// 200 ms, open). `open_flag` becomes 1 once open. 0 with `failure` filled
// when the open failed, 0 alone when the user left during the pause.
int OpenPairGroupPort(Session& session, const PortLineSettings& line, bool other_open, uint32_t& open_flag,
                      const CancelScope& scope, OpenFailure& failure);

// A pairing group's read: ReadPairModule for `side` into CurrentSettings;
// when it succeeds, PairRecord(side) takes a copy. `line` takes the flow
// control the module reports. Once the user has left (`scope`) neither
// changes and the result is 0.
int ReadPairGroup(Session& session, PairSide side, PortLineSettings& line, const CancelScope& scope);

// A pairing group whose read failed: the port closes and, after 200 ms,
// `open_flag` is cleared; the caller then asks for a retry. 0 when the user
// left during the pause (the flag then stays for the page's reset).
int CloseFailedGroup(uint32_t& open_flag, const CancelScope& scope);
