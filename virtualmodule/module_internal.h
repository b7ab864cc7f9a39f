// Internal state of one virtual module. Everything a module knows lives in
// VirtualModule::State; the thread and the public calls share it under `mu`.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comwire.h"
#include "radio.h"
#include "virtual_module.h"

namespace vmod {

// ---- COM link (com_link.cpp) -----------------------------------------------
// Registers `device` under `wanted` ("" = lowest free name). Returns the name
// or "" with `error` set.
std::string LinkCom(const std::string& wanted, const std::string& device, std::string& error);
void UnlinkCom(const std::string& name);

// ---- settings helpers (settings.cpp) ---------------------------------------
bool IsCharKey(char key);
bool IsTextKey(char key);
// Validates and stores `value` as setting `key`; false for a bad value.
bool StoreSetting(Settings& s, char key, const std::string& value);
// The value a query "AT<key>?" reports.
std::string QueryValue(const Settings& s, char key);
// "OK\r\n" and one dump line per setting.
std::string SettingsDump(const Settings& s);
// Address text normalised to "XX-XX-XX-XX-XX-XX", or "" when it is not 12 hex
// digits (hyphens anywhere are ignored).
std::string NormaliseAddress(const std::string& text);

// One step of what the module sends: bytes, then an action, both due at
// `due` (a tick). Steps run in order; a step waits for the ones before it.
struct Step {
  uint32_t due = 0;
  std::string bytes;
  std::function<void()> then;
  bool inquiry = false;  // removed by an inquiry cancel
};

// One line of an inquiry: a configured remote device, or another module on
// the radio.
struct Found {
  RemoteDevice device;
  bool on_radio = false;
};

struct ScriptedFault {
  std::string prefix;
  Fault fault;
};

struct VirtualModule::State {
  // Fixed at Start.
  Options opt;
  std::string com_name;
  std::string slave_path;
  int master_fd = -1;
  int slave_fd = -1;  // kept open so the master never sees EIO between host opens
  int wake_fd = -1;
  std::thread thread;

  mutable std::mutex mu;
  mutable std::condition_variable changed;  // transcript or mode changed
  bool stop = false;
  bool running = false;
  std::string error;

  Settings settings;
  Mode mode = Mode::kStopped;
  std::deque<Step> steps;
  unsigned inquiry_gen = 0;  // counts inquiry cancels
  std::string line;  // command line being received
  bool line_overflow = false;
  std::vector<ScriptedFault> faults;
  VirtualModule::CommandHook command_hook;
  Transcript transcript;
  std::string out;  // bytes not yet taken by the pty
  uint32_t out_stuck_since = 0;
  bool out_stuck = false;

  // Inquiry: the list the last one announced (ATA numbers its lines).
  std::vector<Found> found;
  bool inquired = false;

  // Radio: this module's id on it, the link of data mode (0: none or a
  // configured remote), data for the other end not yet handed over, and
  // whether the radio just started again (arms the auto-connect).
  uint64_t radio_id = 0;
  uint64_t link = 0;
  std::string radio_out;
  bool radio_restarted = false;

  // Data mode.
  int remote = -1;
  uint32_t last_rx = 0;  // tick of the last byte received in data mode
  int plus_count = 0;
  uint32_t plus_tick = 0;

  // comwire's tick, so that gComSetTestClock speeds the module up as well.
  uint32_t Now() const { return gComTick(); }
  uint32_t RealMs(uint32_t ticks) const;

  // All below run with `mu` held.
  void Feed(const char* bytes, std::size_t n);
  void HandleLine(const std::string& line, uint32_t tick);
  // What a command line does: `reply` is its answer, `after` runs once the
  // answer is out; `always_answer` for the lines quiet mode still answers.
  struct Outcome {
    std::string reply;
    std::function<void()> after;
    bool always_answer = false;
  };
  Outcome Execute(const std::string& line, uint32_t tick);
  void RunDue();
  // Ticks until the next thing is due, or -1 when nothing waits.
  int64_t TicksToNext() const;
  void Send(const std::string& bytes);
  void FlushOut();
  void Schedule(uint32_t delay, std::string bytes, std::function<void()> then = {},
                bool inquiry = false);
  void Vanish();
  bool HostMatches() const;
  void DataByte(char b, uint32_t tick);
  void FinishEscape();
  // Data-mode bytes from the host: into the transcript and over the link.
  void ToRemote(const std::string& bytes);
  // The inquiry's list now: configured remotes, then discoverable modules.
  std::vector<Found> Listing() const;
  Radio::Presence Presence() const;
  // Takes what the radio brought / hands over data and the presence.
  void HearRadio();
  void TellRadio();
  void LeaveRadio();
  // The radio is on again after a restart.
  void RadioStarted();
  bool TakeFault(const std::string& line, Fault& fault);
  // The command hook's verdict on a command just recorded: vanish at it.
  bool HookVanishes(const std::string& line);
  void SetMode(Mode m);
  void Wake() const;
};

}  // namespace vmod
