// The Device Connection page's exchanges with its module, without any widget:
// the preparation at Port Open (master role, auto-connect off), the checks
// before an inquiry, the inquiry itself, its cancel, connect and disconnect.
//
// Results follow module_steps.h: 1 done, 0 stopped, the failing operation
// having shown its own box; the page adds its own message after. Every pause
// looks at the cancel scope: once the running operation was ended nothing
// more is sent. Window thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "cancel_scope.h"
#include "inquiry_scanner.h"
#include "module_settings.h"
#include "module_steps.h"

// Port Open, once the port is open: reads the module ("ATI1", "ATB?"), puts
// a slave into the master role (" Change to the Master Role ", "ATR" "0",
// 3000 ms), switches auto-connect off ("ATO" "1", 3000 ms) and a silent module
// back to silent ("ATQ" "1"). `module` receives what was read and follows
// each change the module acknowledged.
int PrepareMasterModule(AtBuffers& buffers, ModuleSettings& module, const CancelScope& scope);

// The flow-control flags the module's own line wants (its ATC).
uint8_t ModuleFlowFlags(const ModuleSettings& module);

// Before an inquiry: a silent module is made to answer (`saved_atq` '1'),
// then `snapshot` (the page's settings as the search began) decides: not
// master, or auto-connect on ("ATO" "1") and not discoverable ("ATH" "1"),
// each followed by 3000 ms. `module` follows each change acknowledged.
enum class InquiryCheck { kReady, kNotMaster, kFailed };
InquiryCheck PrepareInquiry(AtBuffers& buffers, const CancelScope& scope, char saved_atq, const ModuleSettings& snapshot,
                            ModuleSettings& module);

// The inquiry runs at most this long.
inline constexpr uint32_t kInquiryLimitMs = 60500;

enum class InquiryEnd {
  kComplete,   // the closing line, "ERROR", the limit, or the port gone
  kCancelled,  // searching() went false
  kEnded,      // the running operation was ended (Session::EndRunningOperation)
};

struct InquiryHooks {
  // Still wanted (Cancel Search clears it).
  std::function<bool()> searching;
  // A device line to list.
  InquiryScanner::ListFn list;
  // Called once with the tick the limit counts from, right after "ATF?" went
  // out.
  std::function<void(uint32_t start_tick)> started;
};

// Sends "ATF?" and collects the answer through the transport's wait into
// the AtResponseBuffer of `buffers`, listing device lines as they come in.
//
// Each wait blocks (the window keeps running) until bytes arrive and fall
// silent, or until the scope's CancelWait: it has no time-out of its own,
// since the transport's 2-second clock runs out once and would then return at
// once on every pass. So whoever clears searching() also cancels the wait,
// and the caller cancels it when kInquiryLimitMs have passed since
// `started` (not before: the limit is tested on gComTick after each wait),
// and when the port goes away under the inquiry: with the port closed the
// inquiry ends as complete, since nothing more can arrive. Every line that
// was complete when a wait was cancelled is listed before the inquiry ends.
// Once the user has left the page, nothing more is listed or sent.
InquiryEnd RunInquiry(AtBuffers& buffers, const CancelScope& scope, const InquiryHooks& hooks);

// Cancel Search: "AT" CR, then the answer decides the message returned:
// " AT Command : None Response ", " Cancel Searching Complete. " or
// " Cancel Serching Fail !! ".
const char* CancelInquiry(AtBuffers& buffers);

// Connect: a silent module is made to answer, then "ATA" n.
int ConnectToDevice(AtBuffers& buffers, int number, char saved_atq);

// Disconnect: a space, 2000 ms, "+++" whose answer must hold "OK\r\n" within
// 2 s, 2000 ms, "ATH" "0" (non-discoverable), 3000 ms, and "ATQ" "1" for a
// silent module. No answer to "ATH" "0" adds
// " Switch to Enters undiscoverable mode Error. ". `module` takes ATH '0'
// once the module acknowledged it.
int DisconnectFromDevice(AtBuffers& buffers, ModuleSettings& module, const CancelScope& scope, char saved_atq);
