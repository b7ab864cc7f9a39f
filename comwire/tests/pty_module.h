// The far end of a serial line for tests: a pseudo-terminal whose master the
// test drives like the module would, with its slave linked into the port map.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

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
  }
  ~PtyModule() {
    Hangup();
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

  // Closes the master: the slave sees a hang-up.
  void Hangup() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slave_;
  std::filesystem::path link_;
};
