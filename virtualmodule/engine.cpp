// What the module does with the bytes it hears: command lines, the inquiry,
// data mode and the escape, scripted faults. Runs with State::mu held.
#include <termios.h>
#include <unistd.h>

#include "module_internal.h"

namespace vmod {

namespace {

constexpr std::size_t kMaxLine = 512;  // longer lines answer ERROR
constexpr std::size_t kTranscriptBytes = std::size_t{4} << 20;
constexpr std::size_t kTranscriptCommands = 65536;
constexpr char kInfoLine[] = "Virtual BT Serial Module, firmware 1.0";
constexpr uint32_t kDefaultSplitPause = 800;
constexpr uint32_t kDefaultLatePause = 2500;
constexpr std::size_t kDefaultGarbage = 16;
constexpr std::size_t kDefaultOverLong = 5000;

// Wrap-safe tick order: a is before b when the signed 32-bit difference is negative, so 0xFFFFFFF0
// is before 0x10 (difference -32) even though it is numerically larger.
bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

// Noise as a line at the wrong speed looks: high bytes, never CR or LF.
std::string Noise(std::size_t n, uint32_t seed) {
  std::string out(n, '\0');
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    // Setting the top bit keeps every byte at 0x80 or above, so it can never be taken for CR or
    // LF; the same seed always gives the same bytes.
    c = static_cast<char>(0x80 | ((seed >> 16) & 0x7F));
  }
  return out;
}

}  // namespace

// Converts scaled ticks to real milliseconds, rounding up: at speed_percent 200, 3 ticks give (300
// + 199) / 200 = 2 ms. A speed of 0 counts as 100.
uint32_t VirtualModule::State::RealMs(uint32_t ticks) const {
  uint64_t speed = opt.speed_percent ? opt.speed_percent : 100;
  return static_cast<uint32_t>((uint64_t{ticks} * 100 + speed - 1) / speed);
}

void VirtualModule::State::SetMode(Mode m) {
  mode = m;
  changed.notify_all();
}

bool VirtualModule::State::HostMatches() const {
  if (slave_fd < 0) return false;
  termios t{};
  if (tcgetattr(slave_fd, &t) != 0) return false;
  // Parity is not compared: a pseudo-terminal reports no parity whatever the
  // host asked for.
  speed_t sp = cfgetospeed(&t);
  uint32_t host_baud = 0;
  // Only these standard speeds are recognised; any other output speed counts as a mismatch, so the
  // host gets noise and its bytes are garbled.
  switch (sp) {
    case B1200: host_baud = 1200; break;
    case B2400: host_baud = 2400; break;
    case B4800: host_baud = 4800; break;
    case B9600: host_baud = 9600; break;
    case B19200: host_baud = 19200; break;
    case B38400: host_baud = 38400; break;
    case B57600: host_baud = 57600; break;
    case B115200: host_baud = 115200; break;
    case B230400: host_baud = 230400; break;
    case B460800: host_baud = 460800; break;
    case B921600: host_baud = 921600; break;
    default: return false;
  }
  if (host_baud != BaudOfCode(settings.ATL)) return false;
  bool two_stop = (t.c_cflag & CSTOPB) != 0;
  if (two_stop != (settings.ATK == '1')) return false;
  bool rtscts = (t.c_cflag & CRTSCTS) != 0;
  return rtscts == (settings.ATC == '1');
}

// Checks the host's settings when the bytes go out, not when they were scheduled, so a step queued
// before a settings change goes out at the settings in force when it runs.
void VirtualModule::State::Send(const std::string& bytes) {
  if (bytes.empty() || master_fd < 0) return;
  if (HostMatches()) {
    out += bytes;
  } else {
    // The host listens at other settings: it gets noise of the same length.
    out += Noise(bytes.size(), static_cast<uint32_t>(bytes.size()) ^ Now());
  }
  FlushOut();
}

void VirtualModule::State::FlushOut() {
  // Writes as much as the master accepts. On a short or failed write the rest stays in out, and
  // out_stuck_since keeps the start of the stall until a later write makes progress.
  while (!out.empty() && master_fd >= 0) {
    ssize_t n = ::write(master_fd, out.data(), out.size());
    if (n > 0) {
      out.erase(0, static_cast<std::size_t>(n));
      out_stuck = false;
      continue;
    }
    if (!out_stuck) {
      out_stuck = true;
      out_stuck_since = Now();
    }
    return;
  }
  out_stuck = false;
}

void VirtualModule::State::Schedule(uint32_t delay, std::string bytes, std::function<void()> then,
                                    bool inquiry) {
  uint32_t base = Now();
  // Chains after the last queued step, so the delay counts from the later of now and that step's
  // due time, and steps never reorder: with the last step due at now+800, a delay of 0 is due at
  // now+800.
  if (!steps.empty() && Before(base, steps.back().due)) base = steps.back().due;
  steps.push_back(Step{base + delay, std::move(bytes), std::move(then), inquiry});
}

void VirtualModule::State::RunDue() {
  // Runs due steps in queue order. A step's callback may queue more steps, which this loop runs
  // too once they are due; a vanished module sends nothing more.
  while (!steps.empty() && mode != Mode::kVanished) {
    if (Before(Now(), steps.front().due)) break;
    Step s = std::move(steps.front());
    steps.pop_front();
    Send(s.bytes);
    if (s.then) s.then();
  }
  // The escape completes only after the guard time has passed in silence since the third plus.
  if (mode == Mode::kData && plus_count == 3 && !Before(Now(), plus_tick + opt.guard_ms)) {
    FinishEscape();
  }
}

// Returns -1 when nothing is pending, 0 when something is already due, else the ticks to the
// earliest due step or escape deadline.
int64_t VirtualModule::State::TicksToNext() const {
  int64_t next = -1;
  uint32_t now = Now();
  auto consider = [&](uint32_t due) {
    int64_t d = Before(now, due) ? static_cast<int64_t>(due - now) : 0;
    if (next < 0 || d < next) next = d;
  };
  if (!steps.empty()) consider(steps.front().due);
  if (mode == Mode::kData && plus_count == 3) consider(plus_tick + opt.guard_ms);
  return next;
}

bool VirtualModule::State::TakeFault(const std::string& l, Fault& fault) {
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    // The first fault whose prefix starts the line wins; an empty prefix matches every line. A
    // times of 0 never counts down, so that fault stays armed for good.
    if (l.compare(0, it->prefix.size(), it->prefix) != 0) continue;
    fault = it->fault;
    if (it->fault.times > 0 && --it->fault.times == 0) faults.erase(it);
    return true;
  }
  return false;
}

bool VirtualModule::State::HookVanishes(const std::string& l) {
  if (!command_hook || !command_hook(l)) return false;
  Vanish();
  return true;
}

void VirtualModule::State::Feed(const char* bytes, std::size_t n) {
  // A module that runs for days (modsim) keeps only the recent past.
  if (transcript.bytes.size() > kTranscriptBytes) {
    transcript.bytes.erase(0, kTranscriptBytes / 2);
  }
  if (transcript.data.size() > kTranscriptBytes) transcript.data.erase(0, kTranscriptBytes / 2);
  if (transcript.commands.size() > kTranscriptCommands) {
    transcript.commands.erase(transcript.commands.begin(),
                              transcript.commands.begin() + kTranscriptCommands / 2);
  }
  transcript.bytes.append(bytes, n);
  changed.notify_all();
  // Bytes heard while busy, vanished or stopped are kept in the transcript but never acted on.
  if (mode == Mode::kBusy || mode == Mode::kVanished || mode == Mode::kStopped) return;
  if (!HostMatches()) {
    transcript.garbled += n;
    line.clear();
    line_overflow = false;
    // Noise breaks the escape's guard time like any byte.
    if (plus_count) ToRemote(std::string(static_cast<std::size_t>(plus_count), '+'));
    plus_count = 0;
    last_rx = Now();
    return;
  }
  uint32_t tick = Now();
  for (std::size_t i = 0; i < n; ++i) {
    char b = bytes[i];
    if (mode == Mode::kData) {
      DataByte(b, tick);
      continue;
    }
    // A line handled earlier in this chunk may have made the module busy or gone; the rest of the
    // chunk is then dropped. After ATA the mode is data, and the check above passes the remaining
    // bytes to DataByte.
    if (mode == Mode::kBusy || mode == Mode::kVanished) return;  // a line may have changed it
    if (b == '\r') {
      std::string l;
      l.swap(line);
      bool overflow = line_overflow;
      line_overflow = false;
      // An overlong line is still recorded, but it is answered with ERROR (nothing in quiet mode)
      // instead of being executed; empty lines are ignored.
      if (overflow) {
        transcript.commands.push_back({l, tick});
        changed.notify_all();
        if (settings.ATQ != '1') Schedule(0, "ERROR\r\n");
      } else if (!l.empty()) {
        HandleLine(l, tick);
      }
    } else if (b == '\n') {
      // Line feeds after a CR are ignored.
    } else if (line.size() < kMaxLine) {
      // Characters past kMaxLine are dropped and only flag the overflow.
      line += b;
    } else {
      line_overflow = true;
    }
  }
}

void VirtualModule::State::DataByte(char b, uint32_t tick) {
  bool escape_on = settings.ATX == '1';
  if (escape_on && b == '+') {
    // The first plus counts only after a guard time of silence; each next plus must follow the
    // previous one within the guard time. A fourth plus, or a plus too late, sends the held ones
    // on as data: "++++" reaches the remote.
    if (plus_count == 0 && !Before(tick, last_rx + opt.guard_ms)) {
      plus_count = 1;
      plus_tick = tick;
      last_rx = tick;
      return;
    }
    if (plus_count > 0 && plus_count < 3 && Before(tick, plus_tick + opt.guard_ms)) {
      ++plus_count;
      plus_tick = tick;
      last_rx = tick;
      return;
    }
  }
  // Not (or no longer) an escape: the held pluses were data.
  std::string bytes(static_cast<std::size_t>(plus_count), '+');
  bytes += b;
  plus_count = 0;
  last_rx = tick;
  ToRemote(bytes);
}

void VirtualModule::State::ToRemote(const std::string& bytes) {
  transcript.data += bytes;
  // Data is always recorded, but it is queued for the radio only while a radio link exists; a
  // listed remote without a link only lands in the transcript.
  if (link) radio_out += bytes;
  changed.notify_all();
}

std::vector<Found> VirtualModule::State::Listing() const {
  std::vector<Found> list;
  // Configured remotes come first, then devices found on the radio, capped at eight because ATA
  // accepts only 1 to 8.
  for (const RemoteDevice& r : opt.remotes) list.push_back({r, false});
  for (RemoteDevice& m : Radio::Get().Discoverable(radio_id)) list.push_back({std::move(m), true});
  if (list.size() > 8) list.resize(8);
  return list;
}

Radio::Presence VirtualModule::State::Presence() const {
  Radio::Presence p;
  p.address = settings.ATB;
  p.name = settings.ATN;
  p.bond = NormaliseAddress(settings.ATD);
  // An all-zero bond address is published as no bond at all.
  if (p.bond == "00-00-00-00-00-00") p.bond.clear();
  p.discoverable = settings.ATH == '1';
  p.slave = settings.ATR == '1';
  p.auto_connect = settings.ATO == '0';
  // The module is offered for linking only while it is in command mode.
  p.available = mode == Mode::kCommand;
  return p;
}

void VirtualModule::State::RadioStarted() { radio_restarted = true; }

void VirtualModule::State::TellRadio() {
  if (!radio_id) return;
  Radio& radio = Radio::Get();
  if (!radio_out.empty()) {
    radio.Send(radio_id, link, radio_out);
    radio_out.clear();
  }
  // Pending data goes out before the presence, and the restart flag is reported once, then
  // cleared.
  radio.Publish(radio_id, Presence(), radio_restarted);
  radio_restarted = false;
}

void VirtualModule::State::HearRadio() {
  if (!radio_id) return;
  for (RadioEvent& ev : Radio::Get().Take(radio_id)) {
    switch (ev.kind) {
      case RadioEvent::Kind::kLinked:
        // A module that is no longer in command mode, or that already has a link, refuses the link
        // at once.
        if (mode != Mode::kCommand || link) {
          // Busy since the radio last saw it: the link fails at once.
          Radio::Get().Drop(radio_id, ev.link);
          break;
        }
        link = ev.link;
        // A radio peer has no index in the listing, so remote is -1.
        remote = -1;
        plus_count = 0;
        last_rx = Now();
        SetMode(Mode::kData);
        break;
      case RadioEvent::Kind::kData:
        if (ev.link == link && mode == Mode::kData) Schedule(0, std::move(ev.text));
        break;
      case RadioEvent::Kind::kDropped:
        if (ev.link != link) break;
        // Back to command mode without a word; pluses held for an escape
        // were data that no longer goes anywhere.
        link = 0;
        // Pluses held when the link drops are recorded as data but sent nowhere.
        transcript.data.append(static_cast<std::size_t>(plus_count), '+');
        plus_count = 0;
        if (mode == Mode::kData) SetMode(Mode::kCommand);
        break;
    }
  }
}

void VirtualModule::State::LeaveRadio() {
  if (!radio_id) return;
  Radio::Get().Leave(radio_id);
  radio_id = 0;
  link = 0;
  radio_out.clear();
}

void VirtualModule::State::FinishEscape() {
  plus_count = 0;
  // Records the escape at the moment its guard time ran out, not when it was noticed.
  uint32_t tick = plus_tick + opt.guard_ms;
  transcript.commands.push_back({"+++", tick});
  changed.notify_all();
  if (HookVanishes("+++")) return;
  Fault f;
  if (TakeFault("+++", f)) {
    switch (f.kind) {
      case FaultKind::kNoAnswer:
        // With no answer, the three pluses count as data and the module stays in data mode.
        ToRemote("+++");
        return;
      case FaultKind::kHangUp:
        Vanish();
        return;
      case FaultKind::kError:
        Schedule(0, "ERROR\r\n");
        return;
      default:
        break;  // other kinds do not apply to the escape
    }
  }
  if (link) {
    // The other end sees the link drop (HearRadio).
    TellRadio();
    Radio::Get().Drop(radio_id, link);
    link = 0;
  }
  remote = -1;
  SetMode(Mode::kCommand);
  if (settings.ATQ != '1') Schedule(0, "OK\r\n");
}

VirtualModule::State::Outcome VirtualModule::State::Execute(const std::string& l, uint32_t tick) {
  Outcome out;
  std::string& reply = out.reply;
  std::function<void()>& after = out.after;
  bool& always_answer = out.always_answer;
  auto ok = [&] { reply = "OK\r\n"; };
  auto error = [&] { reply = "ERROR\r\n"; };

  // During an inquiry only a bare AT is accepted. It bumps inquiry_gen so a result callback still
  // pending schedules nothing, and it removes the inquiry lines already queued.
  if (mode == Mode::kInquiry) {
    if (l == "AT") {
      ++inquiry_gen;
      for (auto it = steps.begin(); it != steps.end();) {
        it = it->inquiry ? steps.erase(it) : it + 1;
      }
      SetMode(Mode::kCommand);
      ok();
    } else {
      error();  // busy with the inquiry
    }
  } else if (l.size() < 2 || l[0] != 'A' || l[1] != 'T') {
    error();
  } else if (l == "AT") {
    ok();
  } else {
    // l has at least three characters here: it starts with AT and is not exactly "AT".
    char key = l[2];
    std::string arg = l.substr(3);
    // ATQ and ATI answer even when quiet mode is on, including the ATQ1 that turns it on.
    if (key == 'Q') always_answer = true;
    if (key == 'I') {
      always_answer = true;
      if (arg.empty() || arg == "0") {
        reply = std::string(kInfoLine) + "\r\nOK\r\n";
      } else if (arg == "1") {
        reply = SettingsDump(settings);
      } else {
        error();
      }
    } else if (key == 'Z' && (arg.empty() || arg == "0")) {
      // Deaf from here on; the restart time counts from the OK.
      ok();
      SetMode(Mode::kBusy);
      bool factory = arg == "0";
      // Runs when the OK step is sent. ATZ0 restores factory settings but keeps the address, and
      // the module returns to command mode restart_ms later.
      after = [this, factory] {
        if (factory) {
          std::string address = settings.ATB;
          settings = Settings::Factory();
          settings.ATB = address;
        }
        Schedule(opt.restart_ms, "", [this] {
          SetMode(Mode::kCommand);
          RadioStarted();
        });
      };
    } else if (key == 'F' && arg == "?") {
      // An inquiry needs ATR '0', which Presence publishes as not slave.
      if (settings.ATR != '0') {
        error();
      } else {
        ok();
        SetMode(Mode::kInquiry);
        // Who answers is decided now; ATA numbers the lines of this list.
        found = Listing();
        inquired = true;
        // The lines follow the OK; a cancel that comes first stops them.
        after = [this, list = found, gen = inquiry_gen] {
          if (gen != inquiry_gen) return;
          bool quiet = settings.ATQ == '1';
          std::size_t count = list.size();
          for (std::size_t i = 0; i < count; ++i) {
            std::string text = std::to_string(i + 1) + ". " + list[i].device.address + "  " +
                               list[i].device.name + "\r\n";
            Schedule(i == 0 ? opt.inquiry_first_ms : opt.inquiry_gap_ms, quiet ? "" : text, {},
                     true);
          }
          std::string end = "Inquiry End. " + std::to_string(count) + " Device(s) Found.\r\n";
          Schedule(count ? opt.inquiry_end_ms : opt.inquiry_first_ms, quiet ? "" : end,
                   [this] { SetMode(Mode::kCommand); }, true);
        };
      }
    } else if (key == 'A' && arg.size() == 1 && arg[0] >= '1' && arg[0] <= '8') {
      std::size_t n = static_cast<std::size_t>(arg[0] - '0');
      // The lines of the last inquiry; before any, those it would list now.
      const std::vector<Found> list = inquired ? found : Listing();
      uint64_t new_link = 0;
      // Short-circuiting on n <= list.size() keeps list[n - 1] in range. Only radio devices are
      // connected, and a failed connect answers ERROR.
      if (settings.ATR == '0' && n <= list.size() && list[n - 1].on_radio) {
        new_link = Radio::Get().Connect(radio_id, list[n - 1].device.address);
      }
      if (settings.ATR != '0' || n > list.size() || (list[n - 1].on_radio && !new_link)) {
        error();
      } else {
        ok();
        // A configured remote is linked by its index in the list without a radio link; a radio
        // device keeps -1 and the new link.
        remote = list[n - 1].on_radio ? -1 : static_cast<int>(n - 1);
        link = new_link;
        plus_count = 0;
        last_rx = tick;
        SetMode(Mode::kData);
      }
    } else if (key == 'B' && arg == "?") {
      // B can be read but not set; the text-key branch below excludes it.
      reply = settings.ATB + "\r\nOK\r\n";
    } else if ((IsCharKey(key) || IsTextKey(key)) && arg == "?") {
      reply = QueryValue(settings, key) + "\r\nOK\r\n";
    } else if (IsCharKey(key) && arg.size() == 1) {
      if (StoreSetting(settings, key, arg)) {
        ok();
      } else {
        error();
      }
    } else if (IsTextKey(key) && key != 'B' && !arg.empty() && arg[0] == '=') {
      if (StoreSetting(settings, key, arg.substr(1))) {
        ok();
      } else {
        error();
      }
    } else {
      error();
    }
  }
  return out;
}

void VirtualModule::State::HandleLine(const std::string& l, uint32_t tick) {
  transcript.commands.push_back({l, tick});
  changed.notify_all();
  if (HookVanishes(l)) return;

  Fault fault;
  bool faulted = TakeFault(l, fault);
  if (faulted && fault.kind == FaultKind::kNoAnswer) return;
  if (faulted && fault.kind == FaultKind::kHangUp) {
    Vanish();
    return;
  }

  // The echo is the line followed by CR, CR, LF when echo is on.
  std::string echo = settings.ATE == '1' ? l + "\r\r\n" : std::string();
  if (faulted && fault.kind == FaultKind::kError) {
    // An error fault skips execution, so the line changes no settings.
    Schedule(0, echo + "ERROR\r\n");
    return;
  }

  const Settings before = settings;
  Outcome out = Execute(l, tick);
  std::string& reply = out.reply;
  std::function<void()>& after = out.after;

  // Line settings the OK went out with; the new ones apply after it.
  Settings applied = settings;
  bool line_change = applied.ATL != before.ATL || applied.ATK != before.ATK ||
                     applied.ATM != before.ATM || applied.ATC != before.ATC;
  bool settle = applied.ATR != before.ATR || applied.ATH != before.ATH ||
                applied.ATO != before.ATO || applied.ATC != before.ATC;
  // The reply must go out at the old line settings. They are put back now and the new ones are
  // restored in the after step, once the OK has been sent.
  if (line_change) {
    settings.ATL = before.ATL;
    settings.ATK = before.ATK;
    settings.ATM = before.ATM;
    settings.ATC = before.ATC;
  }
  // ATC is in both sets: changing flow control both changes the line and restarts the radio.
  if (settle) SetMode(Mode::kBusy);  // deaf from here on
  if (line_change || settle) {
    auto inner = std::move(after);
    after = [this, applied, line_change, settle, inner] {
      if (line_change) {
        settings.ATL = applied.ATL;
        settings.ATK = applied.ATK;
        settings.ATM = applied.ATM;
        settings.ATC = applied.ATC;
      }
      if (inner) inner();
      // Role, visibility, auto-connect and flow changes restart the radio;
      // the time counts from the OK.
      if (settle) {
        Schedule(opt.settle_ms, "", [this] {
          SetMode(Mode::kCommand);
          RadioStarted();
        });
      }
    };
  }

  // ATQ is checked after execution, so ATQ0 already answers and ATQ1 still answers through
  // always_answer.
  if (settings.ATQ == '1' && !out.always_answer) reply.clear();

  if (!faulted) {
    Schedule(0, echo + reply, std::move(after));
    return;
  }
  switch (fault.kind) {
    case FaultKind::kSplit: {
      std::string all = echo + reply;
      // By default the cut falls after the echo plus half the reply: a 5-byte echo with "OK\r\n"
      // cuts at 7. The cut is clamped to the text, and the after step runs with the second part.
      std::size_t cut = fault.split_at ? fault.split_at : echo.size() + reply.size() / 2;
      if (cut > all.size()) cut = all.size();
      Schedule(0, all.substr(0, cut));
      Schedule(fault.pause_ms ? fault.pause_ms : kDefaultSplitPause, all.substr(cut),
               std::move(after));
      break;
    }
    case FaultKind::kLate:
      Schedule(fault.pause_ms ? fault.pause_ms : kDefaultLatePause, echo + reply,
               std::move(after));
      break;
    case FaultKind::kGarbage:
      // Noise replaces the reply after a correct echo; the seed is the line's tick.
      Schedule(0, echo + Noise(fault.length ? fault.length : kDefaultGarbage, tick),
               std::move(after));
      break;
    case FaultKind::kOverLong: {
      std::size_t n = fault.length ? fault.length : kDefaultOverLong;
      std::string value(n, '\0');
      // An A-to-Z value of the given length replaces the reply, followed by OK.
      for (std::size_t i = 0; i < n; ++i) value[i] = static_cast<char>('A' + i % 26);
      Schedule(0, echo + value + "\r\nOK\r\n", std::move(after));
      break;
    }
    default:
      Schedule(0, echo + reply, std::move(after));
      break;
  }
}

}  // namespace vmod
