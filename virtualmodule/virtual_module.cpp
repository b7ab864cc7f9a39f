// The module's pseudo-terminal, its thread and the public calls.
#include "virtual_module.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "module_internal.h"

namespace vmod {

namespace {

// Output the pty does not take within this long (ticks) is dropped, as a
// UART's bytes are lost when nobody listens.
constexpr uint32_t kStuckOutputMs = 1000;

// Shared by every module of the process and bumped on each DefaultAddress call, so a module
// restarted without an address gets a new one each time.
std::atomic<unsigned> g_instances{0};

std::string DefaultAddress() {
  // The first call gives n = 0x13, which prints as "00-1A-7D-DA-71-13". Once the counter reaches
  // 0xED, n = 0x100 and the address becomes "...-72-00".
  unsigned n = 0x13 + g_instances.fetch_add(1);
  char buf[32];
  std::snprintf(buf, sizeof buf, "00-1A-7D-DA-%02X-%02X", 0x71 + ((n >> 8) & 0xFF), n & 0xFF);
  return buf;
}

// Resetting to -1 makes repeated closes harmless. The `>= 0` checks in Wake and ThreadMain then
// read the descriptor as gone.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

void VirtualModule::State::Wake() const {
  if (wake_fd < 0) return;
  uint64_t one = 1;
  // A nonzero eventfd counter makes the thread's poll report POLLIN. The write result is ignored:
  // if the write fails, the counter is already nonzero, so the thread wakes anyway.
  ssize_t r = ::write(wake_fd, &one, sizeof one);
  (void)r;
}

// The host sees a hang-up because both pty ends close and the COM link goes. wake_fd stays open,
// so the thread keeps running and polls only the eventfd. Stop checks kVanished so that it does
// not unlink a second time.
void VirtualModule::State::Vanish() {
  steps.clear();
  out.clear();
  line.clear();
  CloseFd(master_fd);
  CloseFd(slave_fd);
  if (!com_name.empty()) UnlinkCom(com_name);
  SetMode(Mode::kVanished);
  LeaveRadio();
}

namespace {

// The loop holds the state lock except around poll. Each pass hears the radio, runs due steps,
// drops output that is stuck too long, reports to the radio, then sleeps until the next due step,
// a wake-up or pty activity.
void ThreadMain(VirtualModule::State* s) {
  char buf[4096];
  std::unique_lock<std::mutex> lock(s->mu);
  while (!s->stop) {
    s->HearRadio();
    s->RunDue();
    if (s->out_stuck && s->Now() - s->out_stuck_since >= kStuckOutputMs) {
      s->out.clear();
      s->out_stuck = false;
    }
    s->TellRadio();
    // A negative value means nothing is scheduled; it becomes an unbounded poll.
    int64_t ticks = s->TicksToNext();
    if (s->out_stuck) {
      // For example, output stuck for 400 ticks leaves 600. If the next step is 900 ticks away,
      // the sleep is cut to 600 so the drop happens on time.
      int64_t left = int64_t{kStuckOutputMs} - (s->Now() - s->out_stuck_since);
      if (ticks < 0 || left < ticks) ticks = left < 0 ? 0 : left;
    }
    // poll takes real milliseconds, so the tick count goes through RealMs first.
    int timeout = ticks < 0 ? -1 : static_cast<int>(s->RealMs(static_cast<uint32_t>(ticks)));
    pollfd fds[2] = {{s->wake_fd, POLLIN, 0}, {s->master_fd, POLLIN, 0}};
    // POLLOUT is asked for only when output is waiting. The master is nearly always writable, so
    // asking without output would make poll return at once in a busy loop.
    if (!s->out.empty()) fds[1].events |= POLLOUT;
    // After a hang-up master_fd is -1, and only the eventfd is watched.
    nfds_t nfds = s->master_fd >= 0 ? 2 : 1;
    // Public calls can take the lock while the thread sleeps; calls that change what the thread
    // must do then call Wake.
    lock.unlock();
    int r = ::poll(fds, nfds, timeout);
    lock.lock();
    // EINTR just loops again. Any other error ends the thread, while running stays true until Stop
    // joins it.
    if (r < 0 && errno != EINTR) break;
    // Draining the eventfd resets its counter, so the next poll blocks again.
    if (fds[0].revents & POLLIN) {
      uint64_t v;
      ssize_t n = ::read(s->wake_fd, &v, sizeof v);
      (void)n;
    }
    // master_fd is checked again because a HangUp during the unlocked poll may have closed it.
    if (nfds == 2 && s->master_fd >= 0) {
      if (fds[1].revents & POLLOUT) s->FlushOut();
      if (fds[1].revents & POLLIN) {
        // What fell due while the module slept comes before the bytes that
        // woke it: a test clock moved on (gComSetTestClock) may have ended
        // a deaf spell the poll's real-time bound has not seen end yet.
        s->RunDue();
        // RunDue may itself have made the module vanish, so the descriptor is tested once more.
        ssize_t n = s->master_fd >= 0 ? ::read(s->master_fd, buf, sizeof buf) : 0;
        if (n > 0) s->Feed(buf, static_cast<std::size_t>(n));
      }
    }
  }
}

}  // namespace

// The thread holds a raw pointer into this State. It stays valid because the destructor's Stop
// joins the thread before the unique_ptr frees it.
VirtualModule::VirtualModule() : state_(std::make_unique<State>()) {}

VirtualModule::~VirtualModule() { Stop(); }

// Stop first, so one object can be restarted; every per-run field is then reset under the lock.
bool VirtualModule::Start(const Options& options) {
  Stop();
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.mu);
  s.opt = options;
  // A speed of 0 is taken as real time.
  if (s.opt.speed_percent == 0) s.opt.speed_percent = 100;
  s.error.clear();
  s.settings = options.initial;
  s.settings.ATB = NormaliseAddress(options.address.empty() ? DefaultAddress() : options.address);
  s.transcript = Transcript();
  s.faults.clear();
  s.command_hook = nullptr;
  s.steps.clear();
  s.out.clear();
  s.line.clear();
  s.found.clear();
  s.inquired = false;
  s.link = 0;
  s.radio_out.clear();
  s.radio_restarted = false;
  s.remote = -1;
  s.stop = false;
  // strerror is appended only when errno is set, which is why the non-system failures zero errno
  // first. running stays false, so a later Stop returns at once.
  auto fail = [&](const std::string& what) {
    s.error = what + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    CloseFd(s.master_fd);
    CloseFd(s.slave_fd);
    CloseFd(s.wake_fd);
    return false;
  };
  if (s.settings.ATB.empty()) {
    errno = 0;
    return fail("bad address " + options.address);
  }
  s.master_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.master_fd < 0) return fail("posix_openpt");
  // The slave cannot be opened until grantpt and unlockpt succeed.
  if (::grantpt(s.master_fd) != 0 || ::unlockpt(s.master_fd) != 0) return fail("unlockpt");
  char name[128];
  if (::ptsname_r(s.master_fd, name, sizeof name) != 0) return fail("ptsname");
  s.slave_path = name;
  s.slave_fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.slave_fd < 0) return fail("open " + s.slave_path);
  // Raw from the start: with the default echo the pty would hand the module's
  // own output back to it until a host opens the port.
  termios t{};
  if (tcgetattr(s.slave_fd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(s.slave_fd, TCSANOW, &t);
  }
  // A non-blocking master lets the thread's reads and flushes, made under the lock, return at once
  // instead of blocking every caller.
  int fl = ::fcntl(s.master_fd, F_GETFL);
  ::fcntl(s.master_fd, F_SETFL, fl | O_NONBLOCK);
  s.wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (s.wake_fd < 0) return fail("eventfd");
  if (options.register_port) {
    std::string err;
    s.com_name = LinkCom(options.com_name, s.slave_path, err);
    if (s.com_name.empty()) {
      errno = 0;
      return fail("COM link: " + err);
    }
  }
  s.mode = Mode::kCommand;
  // The radio starts with the module: a bonded master may link at once.
  s.radio_id = Radio::Get().Join(s.wake_fd, s.Presence());
  s.running = true;
  // The thread starts while Start still holds the lock; its first lock waits until Start returns.
  s.thread = std::thread(ThreadMain, &s);
  return true;
}

void VirtualModule::Stop() {
  State& s = *state_;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.running) return;
    s.stop = true;
    // The lock is released before join because the thread needs it to see `stop` and leave its
    // loop.
    s.Wake();
  }
  s.thread.join();
  std::lock_guard<std::mutex> lock(s.mu);
  s.LeaveRadio();  // before the eventfd the radio wakes it with closes
  // After a hang-up, Vanish has already removed the link.
  if (!s.com_name.empty() && s.mode != Mode::kVanished) UnlinkCom(s.com_name);
  s.com_name.clear();
  CloseFd(s.master_fd);
  CloseFd(s.slave_fd);
  CloseFd(s.wake_fd);
  s.running = false;
  s.steps.clear();
  s.SetMode(Mode::kStopped);
}

bool VirtualModule::Running() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->running;
}

std::string VirtualModule::Error() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->error;
}

std::string VirtualModule::ComName() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->com_name;
}

std::string VirtualModule::SlavePath() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->slave_path;
}

Mode VirtualModule::CurrentMode() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->mode;
}

Settings VirtualModule::CurrentSettings() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->settings;
}

void VirtualModule::SetSettings(const Settings& settings) {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::string address = state_->settings.ATB;
  state_->settings = settings;
  // The instance's address survives whatever the caller passed.
  state_->settings.ATB = address;
  // The radio hears the new settings at once, not on the thread's next pass.
  state_->TellRadio();
}

std::string VirtualModule::LinkedTo() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  // A radio_id of 0 means the module has not joined the radio.
  return state_->radio_id ? Radio::Get().PeerOf(state_->radio_id) : std::string();
}

bool VirtualModule::LineMatches() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->HostMatches();
}

void VirtualModule::ScriptFault(const std::string& prefix, const Fault& fault) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // A fault that may hit zero commands is not queued.
  if (fault.times == 0) return;
  state_->faults.push_back({prefix, fault});
}

void VirtualModule::ClearFaults() {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->faults.clear();
}

void VirtualModule::SetCommandHook(CommandHook hook) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->command_hook = std::move(hook);
}

void VirtualModule::HangUp() {
  std::lock_guard<std::mutex> lock(state_->mu);
  // This is a no-op when the module is stopped or has already vanished. The Wake makes the thread
  // rebuild its poll set without the master.
  if (!state_->running || state_->mode == Mode::kVanished) return;
  state_->Vanish();
  state_->Wake();
}

bool VirtualModule::SendFromRemote(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(state_->mu);
  if (state_->mode != Mode::kData) return false;
  // The bytes are queued with no delay; the Wake lets the thread deliver them now rather than at
  // its next timeout.
  state_->Schedule(0, bytes);
  state_->Wake();
  return true;
}

Transcript VirtualModule::GetTranscript() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->transcript;
}

void VirtualModule::ClearTranscript() {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->transcript = Transcript();
}

bool VirtualModule::WaitFor(const std::function<bool(const Transcript&)>& done,
                            std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(state_->mu);
  // The predicate is tested once before waiting and after every wake-up, always under the lock, so
  // a transcript that already satisfies `done` returns true at once.
  return state_->changed.wait_for(lock, timeout, [&] { return done(state_->transcript); });
}

bool VirtualModule::WaitForCommand(const std::string& line, std::chrono::milliseconds timeout,
                                   std::size_t count) const {
  return WaitFor([&](const Transcript& t) { return t.Count(line) >= count; }, timeout);
}

bool VirtualModule::WaitForBytes(const std::string& text, std::chrono::milliseconds timeout) const {
  return WaitFor([&](const Transcript& t) { return t.bytes.find(text) != std::string::npos; },
                 timeout);
}

bool VirtualModule::WaitForMode(Mode mode, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(state_->mu);
  // This waits on the same condition variable as WaitFor, but tests the mode instead of the
  // transcript.
  return state_->changed.wait_for(lock, timeout, [&] { return state_->mode == mode; });
}

}  // namespace vmod
