// The far end of a serial line for tests: a pseudo-terminal whose master the
// test drives like the module would, with its slave linked into the port map.
// (Windows builds: peer_module.h, the same class over the Wine test's peer.)
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The line as the far end sees it.
struct LineState {
  uint32_t baud = 0;
  bool two_stop_bits = false;
  bool cts_flow = false;  // CRTSCTS
  bool xon = false;       // IXON: the port stops sending on XOFF
  bool xoff = false;      // IXOFF
  bool raw = false;       // no echo, line editing, signals or CR/NL translation
};

class PtyModule {
 public:
  // Links the slave as `com_name` in the current port map.
  explicit PtyModule(const std::string& com_name) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = ptsname(master_);
    const char* xdg = getenv("XDG_CONFIG_HOME");
    std::filesystem::path dir = std::filesystem::path(xdg ? xdg : "/nonexistent") / "comwire/ports";
    std::filesystem::create_directories(dir);
    link_ = dir / com_name;
    std::filesystem::create_symlink(slave_, link_);
    // Opened before any exclusive open of the line, to see what it holds.
    watcher_ = open(slave_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  ~PtyModule() {
    Hangup();
    if (watcher_ >= 0) close(watcher_);
    std::error_code ec;
    std::filesystem::remove(link_, ec);
  }
  PtyModule(const PtyModule&) = delete;
  PtyModule& operator=(const PtyModule&) = delete;

  bool ok() const { return master_ >= 0 && !slave_.empty(); }
  int master() const { return master_; }
  const std::string& slave() const { return slave_; }

  void Send(const std::string& bytes) { Send(bytes.data(), bytes.size()); }
  void Send(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = write(master_, p, size);
      if (n <= 0) {
        struct pollfd fd = {master_, POLLOUT, 0};
        if (poll(&fd, 1, 1000) <= 0) return;
        continue;
      }
      p += n;
      size -= static_cast<size_t>(n);
    }
  }

  // What the port sent, `size` bytes, or fewer if `timeout_ms` passes first.
  std::string Receive(size_t size, int timeout_ms = 3000) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.size() < size) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now()).count();
      struct pollfd fd = {master_, POLLIN, 0};
      if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) break;
      char buf[4096];
      ssize_t n = read(master_, buf, std::min(sizeof buf, size - got.size()));
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  // The line settings (read through the master), for a line that is up.
  LineState Line() const {
    static const std::pair<speed_t, uint32_t> kRates[] = {
        {B1200, 1200},   {B2400, 2400},   {B4800, 4800},   {B9600, 9600},
        {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
    };
    LineState line;
    struct termios t;
    if (tcgetattr(master_, &t) != 0) return line;
    for (const auto& r : kRates) {
      if (r.first == cfgetospeed(&t)) line.baud = r.second;
    }
    line.two_stop_bits = (t.c_cflag & CSTOPB) != 0;
    line.cts_flow = (t.c_cflag & CRTSCTS) != 0;
    line.xon = (t.c_iflag & IXON) != 0;
    line.xoff = (t.c_iflag & IXOFF) != 0;
    line.raw = (t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 &&
               (t.c_iflag & (ICRNL | INLCR | IGNCR)) == 0 && (t.c_oflag & OPOST) == 0;
    return line;
  }

  // Bytes that arrived on the port's side and were not read from the
  // device yet; -1 when unknown.
  int InputQueued() const {
    int held = -1;
    if (watcher_ < 0 || ioctl(watcher_, TIOCINQ, &held) != 0) return -1;
    return held;
  }

  // Closes the master: the slave sees a hang-up.
  void Hangup() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int watcher_ = -1;
  std::string slave_;
  std::filesystem::path link_;
};
