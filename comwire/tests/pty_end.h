// The master side of a pseudo-terminal: the far end of a serial line, on
// which a test plays the device. Used by the Linux tests' module and by the
// line peer that serves the Wine tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

#include "line_state.h"

class PtyEnd {
 public:
  PtyEnd() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    if (const char* name = ptsname(master_)) slave_ = name;
  }
  ~PtyEnd() { Hangup(); }
  PtyEnd(const PtyEnd&) = delete;
  PtyEnd& operator=(const PtyEnd&) = delete;

  bool ok() const { return master_ >= 0 && !slave_.empty(); }
  int master() const { return master_; }
  const std::string& slave() const { return slave_; }

  // Writes all of `bytes` as far as the line takes them, waiting up to a
  // second at a time for room; false when it stopped short.
  bool Send(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0 && master_ >= 0) {
      const ssize_t n = write(master_, p, size);
      if (n <= 0) {
        // Room may come; a hang-up or an error will not let it.
        struct pollfd fd = {master_, POLLOUT, 0};
        if (poll(&fd, 1, 1000) <= 0 || (fd.revents & POLLOUT) == 0) return false;
        continue;
      }
      p += n;
      size -= static_cast<size_t>(n);
    }
    return size == 0;
  }

  // What the port sent, `size` bytes, or fewer if `timeout_ms` passes first.
  std::string Receive(size_t size, int timeout_ms) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.size() < size && master_ >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      struct pollfd fd = {master_, POLLIN, 0};
      if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) break;
      char buf[4096];
      const ssize_t n = read(master_, buf, std::min(sizeof buf, size - got.size()));
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  // The line settings (read through the master), for a line that is up.
  bool Line(LineState& line) const {
    static const std::pair<speed_t, uint32_t> kRates[] = {
        {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
        {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
        {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    struct termios t;
    if (master_ < 0 || tcgetattr(master_, &t) != 0) return false;
    line = LineState();
    for (const auto& r : kRates) {
      if (r.first == cfgetospeed(&t)) line.baud = r.second;
    }
    line.two_stop_bits = (t.c_cflag & CSTOPB) != 0;
    line.cts_flow = (t.c_cflag & CRTSCTS) != 0;
    line.xon = (t.c_iflag & IXON) != 0;
    line.xoff = (t.c_iflag & IXOFF) != 0;
    line.raw = (t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 &&
               (t.c_iflag & (ICRNL | INLCR | IGNCR)) == 0 && (t.c_oflag & OPOST) == 0;
    return true;
  }

  // Closes the master: the slave sees a hang-up.
  void Hangup() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slave_;
};
