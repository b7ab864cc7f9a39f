// The Device Pairing page's exchanges with its two modules, without any
// widget: the read of one module when its group opens, and the pairing that
// gives each module the other's address as its bonded address.
//
// The library holds one port at a time, so the page switches it between the
// two modules. Each module is opened with the line of its own group
// (the session's PortSelection for the master group, the page's own record for the slave
// group): two modules with different flow control stay reachable.
//
// Results follow the command layer: 1 done, 0 stopped; the operation that
// failed has shown its own message box. Window thread only. Once the running
// operation was ended (`scope`), the steps stop at their next pause or reopen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "module_settings.h"
#include "module_steps.h"
#include "session.h"

// The two sides of the page. The role is the value of ATR each side gives its
// module: '0' master, '1' slave.
enum class PairSide { kMaster = 0, kSlave = 1 };
inline constexpr char RoleOf(PairSide side) { return side == PairSide::kMaster ? '0' : '1'; }

// Characters of an address in the ATB field (its 15 bytes less the terminator).
inline constexpr std::size_t kPairAddressChars = sizeof ModuleSettings{}.ATB - 1;

// Reads the module on the open port for `side`: the dump and the address
// (without '-') into `read`, the flow control the module uses into
// `flow_flags` (kFlowNone for ATC '0', else kFlowHandshake), the side's role
// when the module holds the other one ("ATR" + role, then a 3000 ms pause
// without asking; `read` keeps the role the module reported), and a silent
// module (ATQ '1') silenced again.
int ReadPairModule(AtBuffers& buffers, PairSide side, ModuleSettings& read, uint8_t& flow_flags,
                   const CancelScope& scope);

// Puts an address box's text into the ATB field of `record` without its '-'.
// Returns 0 and leaves the field untouched when more than kPairAddressChars
// characters remain.
int StoreBoxAddress(ModuleSettings& record, std::string_view text);

// The lines the two modules are opened with.
struct PairLines {
  PortLineSettings master;
  PortLineSettings slave;
};

// Pairs the two modules: closes the port, pauses 200 ms, opens the master
// and sends it "ATD=" + the slave's address, then switches the port to the
// slave and sends it "ATD=" + the master's address; a silent module gets
// each exchange between "ATQ0" and "ATQ1" sent as text. The port is the
// slave's at the end; PortOpenFlag and SecondPortOpenFlag are not changed.
// A failure on the master ends the steps before the slave is contacted.
// An open that fails says why in `failure` when one is given.
int RunPairingSteps(Session& session, const PairLines& lines, const ModuleSettings& master, const ModuleSettings& slave,
                    const CancelScope& scope, OpenFailure* failure = nullptr);
