// vmod: a virtual Bluetooth serial module on a pseudo-terminal.
//
// A VirtualModule plays the module on the master side of a pseudo-terminal and
// (optionally) registers the slave side under a COM name in the port map, so
// that comwire opens it like a real adapter. Everything the module does is
// described in virtualmodule/README.md; in short:
//
//   * Command lines end in CR. With echo on (ATE '1') the module sends back the
//     line it received, its CR, then CR LF, then its reply. Replies are
//     "OK\r\n", "ERROR\r\n", "<value>\r\nOK\r\n" for queries ("ATB?"),
//     "OK\r\n" plus one "KEY=value,description\r\n" line per setting for
//     "ATI1".
//   * The module listens at its own line settings (ATL baud, ATK stop bits,
//     ATC flow control). It reads the host side's termios from the slave; while
//     they differ it hears garbage: the bytes land in the transcript, nothing
//     is understood and nothing is answered. Parity (ATM) cannot be observed on
//     a pseudo-terminal and is not compared.
//   * ATQ '1': silent except for the "ATI" replies and the OK of ATQ itself.
//   * ATZ0: OK, then factory values and a restart of restart_ms (deaf).
//   * A change of ATR, ATH, ATO or ATC: deaf for settle_ms after the OK.
//   * ATL/ATM/ATK/ATC: the new line settings apply right after the OK.
//   * ATF?: inquiry, one line per remote device ("1. 00-..  name") with pauses,
//     closed by a line ending in "Found."; "AT" cancels it. The list holds the
//     configured remote devices, then the other discoverable modules of the
//     process (they share one radio).
//   * ATA<n>: connects to listed device n (data mode); to another module, the
//     bytes written on one port come out of the other's. "+++" framed by
//     guard_ms of silence on both sides returns to command mode with OK; the
//     linked module then drops back to command mode silently.
//   * A master with auto-connect on (ATO '0') links by itself to its bonded
//     module (ATD) when its radio starts, if that module is bonded back.
//
// Time. The module measures time in the ticks of comwire's clock (gComTick) so
// that a test which speeds that clock up with gComSetTestClock(start, speed)
// speeds the module's pauses up alike; pass the same speed in
// Options::speed_percent. All pauses in Options are in ticks (milliseconds at
// speed 100). Timeouts of the Wait* calls below are real time.
//
// Threads. Each started module runs one thread that blocks in poll() on the
// pty master and a wake-up descriptor. Every public member may be called from
// any thread; they lock the module's state briefly. Start and Stop must not
// race each other on one object. Call gComSetTestClock before Start; while a
// module runs the clock may only move on (a test skipping a pause): what fell
// due meanwhile happens when the module next wakes, at the latest before it
// reads the next bytes from the host.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vmod {

// The module's settings as the module itself holds them, one member per AT
// key, initialised to the factory values. Character settings hold one ASCII character; text settings hold the
// text without terminator. Addresses are kept as the module reports them,
// with hyphens ("00-1A-7D-DA-71-13").
struct Settings {
  std::string ATB;  // own address; fixed per instance, never written by a command
  char ATC = '1';   // flow control: '0' off, '1' RTS/CTS
  std::string ATD = "00-00-00-00-00-00";  // bonded address
  char ATE = '1';   // echo
  std::string ATG = "00000";  // sleep setting, five decimal digits
  char ATH = '1';   // '1' discoverable
  char ATK = '0';   // stop bits: '0' one, '1' two
  char ATL = '2';   // baud code: '*' 1200, '#' 2400, '0'..'8' 4800..921600
  char ATM = '0';   // parity: '0' none, '1' odd, '2' even
  std::string ATN = "Serial Adaptor";  // device name, 1..31 characters, no comma
  char ATO = '0';   // auto-connect: '0' on, '1' off
  std::string ATP = "5807";  // PIN code, 1..8 digits
  char ATQ = '0';   // '1' command responses off
  char ATR = '1';   // role: '0' master, '1' slave
  char ATS = '0';   // carried setting, one digit
  char ATX = '1';   // escape sequence "+++": '1' on

  // Factory values, the same as a default-constructed record (ATB left empty:
  // the address belongs to the instance).
  static Settings Factory();
  bool operator==(const Settings&) const = default;
};

// Baud rate of an ATL code, 0 for an unknown code.
uint32_t BaudOfCode(char code);
// ATL code of a baud rate, 0 when the module has no such rate.
char CodeOfBaud(uint32_t baud);

// A device the inquiry finds and ATA connects to.
struct RemoteDevice {
  std::string address;  // "00-1A-7D-DA-72-01"
  std::string name;
};

std::vector<RemoteDevice> DefaultRemotes();

struct Options {
  // COM name to register ("COM5"); empty: the lowest free name. An existing
  // link of that name is replaced only when its device is gone.
  std::string com_name;
  // Register the slave in the port map at all (tests may open SlavePath()).
  bool register_port = true;
  // Own address; empty: 00-1A-7D-DA-71-13 for the first module of the
  // process, counting up for each further one.
  std::string address;
  // Settings the module starts with (its factory values unless told).
  Settings initial = Settings::Factory();
  // Remote devices, at most 8 are listed.
  std::vector<RemoteDevice> remotes = DefaultRemotes();
  // Same value as passed to gComSetTestClock (100 = real time).
  uint32_t speed_percent = 100;
  // Module timings, in ticks.
  uint32_t restart_ms = 1500;        // ATZ restart, deaf meanwhile
  uint32_t settle_ms = 1500;         // deaf after a change of ATR, ATH, ATO, ATC
  uint32_t guard_ms = 1000;          // "+++" guard time
  uint32_t inquiry_first_ms = 1500;  // ATF? to the first device line
  uint32_t inquiry_gap_ms = 1200;    // between device lines
  uint32_t inquiry_end_ms = 1500;    // last device line to the closing line
};

// What a scripted fault does to one command.
enum class FaultKind {
  kNoAnswer,  // the line is lost: no echo, no reply, no effect
  kError,     // echo, then "ERROR\r\n"; no effect
  kSplit,     // normal handling, but the reply stops after `split_at` bytes for
              // `pause_ms` ticks (default 800: longer than the 500 ms window)
  kLate,      // normal handling, but echo and reply come `pause_ms` ticks late
              // (default 2500: after the program's 2 s time-out)
  kGarbage,   // echo, then `length` bytes of noise (default 16) without a line
              // end; the command still takes effect
  kOverLong,  // echo, then a value line of `length` characters (default 5000),
              // CR LF and OK; the command still takes effect
  kHangUp,    // the device vanishes: the pty master closes, the COM link goes
};

struct Fault {
  FaultKind kind = FaultKind::kNoAnswer;
  uint32_t pause_ms = 0;   // 0: the kind's default
  std::size_t length = 0;  // 0: the kind's default
  std::size_t split_at = 0;  // 0: half of the reply
  int times = 1;           // how many matching commands it hits; -1: all
};

// One command line as the module understood it.
struct CommandRecord {
  std::string line;  // without its CR ("ATB?", "ATN=VATROHOST2", "+++")
  uint32_t tick;     // gComTick when its last byte arrived
};

enum class Mode { kStopped, kCommand, kInquiry, kData, kBusy, kVanished };

// Everything the module received, in order.
struct Transcript {
  std::string bytes;                    // every byte read from the line
  std::vector<CommandRecord> commands;  // command lines and escapes understood
  std::size_t garbled = 0;              // bytes heard while the line settings differed
  std::string data;                     // bytes received in data mode (for the remote)

  // Number of commands whose line equals `line`.
  std::size_t Count(const std::string& line) const;
  // Command lines only, in order.
  std::vector<std::string> Lines() const;
  // Ticks from the first command `line` to the command after it; nullopt when
  // there is no such pair.
  std::optional<uint32_t> GapAfter(const std::string& line) const;
};

class VirtualModule {
 public:
  VirtualModule();
  ~VirtualModule();  // Stop()
  VirtualModule(const VirtualModule&) = delete;
  VirtualModule& operator=(const VirtualModule&) = delete;

  // Creates the pty, registers the COM name, starts the thread. False (with
  // Error() set) when any step fails; the module is then stopped.
  bool Start(const Options& options = Options());
  // Ends the thread, removes the COM link, closes the pty. Idempotent.
  void Stop();

  bool Running() const;
  std::string Error() const;
  std::string ComName() const;    // "" when not registered
  std::string SlavePath() const;  // "/dev/pts/N"
  Mode CurrentMode() const;

  // The module's settings now / replaces them (ATB stays the instance's).
  Settings CurrentSettings() const;
  void SetSettings(const Settings& settings);

  // Line settings the host currently has on the slave, and whether they match
  // the module's own (parity excluded).
  bool LineMatches() const;

  // Scripts a fault for the next commands whose line begins with `prefix`
  // ("ATN", "ATB?", "+++" for the escape). Later scripts for a prefix queue
  // behind earlier ones.
  void ScriptFault(const std::string& prefix, const Fault& fault);
  void ClearFaults();
  // The device vanishes now, as with FaultKind::kHangUp.
  void HangUp();

  // Test seam: called for every command line (and escape) the module
  // understands, once it is in the transcript and before the module acts on
  // it, with the line as Transcript::commands records it. Returning true
  // makes the device vanish at that command, as FaultKind::kHangUp does
  // (scripted faults are not consulted for it). Runs on the module's thread
  // with its lock held: it must not call this module (other modules are
  // fine). An empty function removes it; Start() removes it too, as it
  // drops scripted faults.
  using CommandHook = std::function<bool(const std::string& line)>;
  void SetCommandHook(CommandHook hook);

  // Sends bytes from the connected remote to the host (data mode only; false
  // otherwise).
  bool SendFromRemote(const std::string& bytes);

  // Address of the module this one is linked to over the radio, "" when none.
  // The radio decides a link at once (ATA, Start, the end of a restart); the
  // modules enter data mode when their threads hear of it (WaitForMode).
  std::string LinkedTo() const;

  Transcript GetTranscript() const;
  void ClearTranscript();

  // Blocks until `done(transcript)` holds or `timeout` passes (real time);
  // returns the last result of `done`. No polling: woken on every change.
  // `done` runs under the module's lock: it must not call the module.
  bool WaitFor(const std::function<bool(const Transcript&)>& done,
               std::chrono::milliseconds timeout) const;
  // Shorthands: `count` commands equal to `line` have arrived / the received
  // bytes contain `text`.
  bool WaitForCommand(const std::string& line, std::chrono::milliseconds timeout,
                      std::size_t count = 1) const;
  bool WaitForBytes(const std::string& text, std::chrono::milliseconds timeout) const;
  // Blocks until the module is in `mode` (real-time bound).
  bool WaitForMode(Mode mode, std::chrono::milliseconds timeout) const;

  struct State;  // internal

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vmod
