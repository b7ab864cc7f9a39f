// The far end of a serial line for tests: a pseudo-terminal whose master the
// test drives like the module would, with its slave linked into the port map.
// (Windows builds: peer_module.h, the same class over the Wine test's peer.)
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "line_state.h"
#include "pty_end.h"

class PtyModule {
 public:
  // Links the slave as `com_name` in the current port map.
  explicit PtyModule(const std::string& com_name) {
    if (!end_.ok()) return;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    std::filesystem::path dir = std::filesystem::path(xdg ? xdg : "/nonexistent") / "comwire/ports";
    std::filesystem::create_directories(dir);
    link_ = dir / com_name;
    std::filesystem::create_symlink(end_.slave(), link_);
    // Opened before any exclusive open of the line, to see what it holds.
    watcher_ = open(end_.slave().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  ~PtyModule() {
    Hangup();
    if (watcher_ >= 0) close(watcher_);
    std::error_code ec;
    if (!link_.empty()) std::filesystem::remove(link_, ec);
  }
  PtyModule(const PtyModule&) = delete;
  PtyModule& operator=(const PtyModule&) = delete;

  bool ok() const { return end_.ok(); }
  int master() const { return end_.master(); }
  const std::string& slave() const { return end_.slave(); }

  void Send(const std::string& bytes) { end_.Send(bytes.data(), bytes.size()); }
  void Send(const void* data, size_t size) { end_.Send(data, size); }

  // What the port sent, `size` bytes, or fewer if `timeout_ms` passes first.
  std::string Receive(size_t size, int timeout_ms = 3000) { return end_.Receive(size, timeout_ms); }

  // The line settings (read through the master), for a line that is up.
  LineState Line() const {
    LineState line;
    end_.Line(line);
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
  void Hangup() { end_.Hangup(); }

 private:
  PtyEnd end_;
  int watcher_ = -1;
  std::filesystem::path link_;
};
