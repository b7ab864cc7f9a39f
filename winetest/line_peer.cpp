// Test helper on the Linux side of a Wine test run: the far ends of serial
// lines, on pseudo-terminals.
//
//   line_peer --ports DIR [--modem-log FILE] -- PROGRAM ARGS...
//
// Runs PROGRAM (normally wine64 with a test program) with COMWIRE_LINE_PEER
// set to "127.0.0.1:<port>", serves it on that TCP port, and exits with its
// status. Each connection is one line: it opens a pseudo-terminal for a COM
// name and points DIR/<name> at the slave (the Wine prefix maps COM<n> to
// DIR/COM<n>), then plays the device on the master as the test asks. When the
// connection closes the master closes (the line hangs up) and the link goes.
//
// Requests: one byte of operation, a 32-bit length (little endian), that
// many bytes. Replies: one status byte (0 done, 1 failed), a 32-bit length,
// that many bytes.
//   'O' name          open the line; reply: the slave's path
//   'S' bytes         write them to the master (as far as the line takes
//                     them, waiting up to 1 s at a time for room)
//   'R' size, ms      up to `size` bytes the port sent, fewer if `ms` pass
//   'H'               hang up: close the master
//   'T'               the line settings: speed, then 0/1 for two stop bits,
//                     CRTSCTS, IXON, IXOFF, raw mode (six 32-bit values)
//   'Q'               bytes the slave holds unread (one 32-bit value)
//   'M'               DTR and RTS as last set through the modem-line shim
//                     (two 32-bit values, 0xFFFFFFFF when never set)
//   'F' ms            CTS low for `ms` milliseconds (one 32-bit value), then
//                     up again; 0 raises it now. The shim reports it to the
//                     port, and while it is low a port with CTS output flow
//                     (CRTSCTS) cannot send: the peer stops the terminal's
//                     output, as a UART holds its transmitter
//   'C'               close the line: hang up and remove the link, before
//                     the reply (so the next line of that name, which may
//                     get the same pty, is never unlinked by this one)
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_end.h"

extern char** environ;

namespace {

std::string g_ports;
std::string g_modem_log;
std::mutex g_links_mutex;
std::set<std::string> g_links;  // links made and not yet removed

bool ReadFull(int fd, void* into, size_t size) {
  char* p = static_cast<char*>(into);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteFull(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool Reply(int sock, bool ok, const std::string& payload = std::string()) {
  uint8_t head[5] = {static_cast<uint8_t>(ok ? 0 : 1)};
  const uint32_t size = static_cast<uint32_t>(payload.size());
  memcpy(head + 1, &size, 4);
  return WriteFull(sock, head, sizeof head) && WriteFull(sock, payload.data(), payload.size());
}

std::string Words(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t w : words) out.append(reinterpret_cast<const char*>(&w), 4);
  return out;
}

// Removes `link` if it still leads to `target`: a test's next line of the
// same name may have taken the name already (connections end on their own
// threads, in no particular order).
void RemoveLink(const std::string& link, const std::string& target) {
  std::lock_guard<std::mutex> lock(g_links_mutex);
  char now[4096];
  const ssize_t n = readlink(link.c_str(), now, sizeof now - 1);
  if (n < 0 || std::string(now, static_cast<size_t>(n)) != target) return;
  unlink(link.c_str());
  g_links.erase(link);
}

// Points `link` at `target`, replacing whatever link was there.
bool PlaceLink(const std::string& link, const std::string& target) {
  std::lock_guard<std::mutex> lock(g_links_mutex);
  const std::string temp = link + ".new";
  unlink(temp.c_str());
  if (symlink(target.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), link.c_str()) != 0) return false;
  g_links.insert(link);
  return true;
}

class Line {
 public:
  explicit Line(int sock) : sock_(sock) {}
  ~Line() {
    Close();
    close(sock_);
  }

  void Serve() {
    for (;;) {
      uint8_t head[5];
      if (!ReadFull(sock_, head, sizeof head)) return;
      uint32_t size;
      memcpy(&size, head + 1, 4);
      std::string body(size, '\0');
      if (!ReadFull(sock_, body.data(), size)) return;
      if (!Handle(static_cast<char>(head[0]), body)) return;
    }
  }

 private:
  bool Handle(char op, const std::string& body) {
    switch (op) {
      case 'O': return Open(body);
      case 'S': return Reply(sock_, Send(body));
      case 'R': {
        uint32_t size = 0, ms = 0;
        if (body.size() == 8) {
          memcpy(&size, body.data(), 4);
          memcpy(&ms, body.data() + 4, 4);
        }
        return Reply(sock_, true, Receive(size, static_cast<int>(ms)));
      }
      case 'H': Hangup(); return Reply(sock_, true);
      case 'T': return Settings();
      case 'Q': return Queued();
      case 'M': return ModemLines();
      case 'F': {
        uint32_t ms = 0;
        if (body.size() == 4) memcpy(&ms, body.data(), 4);
        return Reply(sock_, HoldCts(ms));
      }
      case 'C': Close(); return Reply(sock_, true);
      default: return Reply(sock_, false);
    }
  }

  bool Open(const std::string& name) {
    if (end_ != nullptr) return Reply(sock_, false);  // one line per connection
    end_ = std::make_unique<PtyEnd>();
    if (!end_->ok()) return Reply(sock_, false);
    slave_ = end_->slave();
    link_ = g_ports + "/" + name;
    if (!PlaceLink(link_, slave_)) return Reply(sock_, false);
    return Reply(sock_, true, slave_);
  }

  bool Send(const std::string& bytes) {
    return end_ != nullptr && end_->Send(bytes.data(), bytes.size());
  }

  std::string Receive(size_t size, int timeout_ms) {
    return end_ != nullptr ? end_->Receive(size, timeout_ms) : std::string();
  }

  void Hangup() {
    if (end_ != nullptr) end_->Hangup();
  }

  bool HoldCts(uint32_t ms) {
    if (end_ == nullptr) return false;
    EndHold();
    if (ms == 0) return true;
    hold_fd_ = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (hold_fd_ < 0) return false;
    struct termios t;
    if (tcgetattr(hold_fd_, &t) == 0 && (t.c_cflag & CRTSCTS) != 0) tcflow(hold_fd_, TCOOFF);
    NoteCts(0);
    hold_thread_ = std::thread([this, ms] {
      std::unique_lock<std::mutex> lock(hold_mutex_);
      hold_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return hold_cancel_; });
      lock.unlock();
      tcflow(hold_fd_, TCOON);
      NoteCts(1);
      close(hold_fd_);
      hold_fd_ = -1;
    });
    return true;
  }

  // Raises CTS now if a hold is under way.
  void EndHold() {
    if (!hold_thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(hold_mutex_);
      hold_cancel_ = true;
    }
    hold_cv_.notify_all();
    hold_thread_.join();
    hold_cancel_ = false;
  }

  // Tells the shim (through the modem log) what CTS reads as.
  void NoteCts(int up) {
    if (g_modem_log.empty()) return;
    std::ofstream(g_modem_log, std::ios::app) << slave_ << " CTS=" << up << "\n";
  }

  void Close() {
    EndHold();
    Hangup();
    if (!link_.empty()) RemoveLink(link_, slave_);
    link_.clear();
  }

  bool Settings() {
    LineState line;
    if (end_ == nullptr || !end_->Line(line)) return Reply(sock_, false);
    return Reply(sock_, true,
                 Words({line.baud, line.two_stop_bits, line.cts_flow, line.xon, line.xoff, line.raw}));
  }

  bool Queued() {
    int fd = open(slave_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int held = -1;
    if (fd >= 0) {
      if (ioctl(fd, TIOCINQ, &held) != 0) held = -1;
      close(fd);
    }
    return held < 0 ? Reply(sock_, false) : Reply(sock_, true, Words({static_cast<uint32_t>(held)}));
  }

  bool ModemLines() {
    uint32_t dtr = UINT32_MAX, rts = UINT32_MAX;
    std::ifstream log(g_modem_log);
    for (std::string line; std::getline(log, line);) {
      std::istringstream fields(line);
      std::string tty, d, r;
      if (!(fields >> tty >> d >> r) || tty != slave_) continue;
      dtr = d == "DTR=1";
      rts = r == "RTS=1";
    }
    return Reply(sock_, true, Words({dtr, rts}));
  }

  int sock_;
  std::thread hold_thread_;  // raises CTS when the hold ends
  std::mutex hold_mutex_;
  std::condition_variable hold_cv_;
  bool hold_cancel_ = false;
  int hold_fd_ = -1;  // the terminal, for its output flow, during a hold
  std::unique_ptr<PtyEnd> end_;  // the line, once opened
  std::string slave_;
  std::string link_;
};

int Usage() {
  fprintf(stderr, "usage: line_peer --ports DIR [--modem-log FILE] -- PROGRAM ARGS...\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    if (strcmp(argv[i], "--ports") == 0 && i + 1 < argc) {
      g_ports = argv[++i];
    } else if (strcmp(argv[i], "--modem-log") == 0 && i + 1 < argc) {
      g_modem_log = argv[++i];
    } else {
      return Usage();
    }
  }
  if (g_ports.empty() || i + 1 >= argc) return Usage();
  std::filesystem::create_directories(g_ports);
  signal(SIGPIPE, SIG_IGN);

  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    perror("line_peer: listen");
    return 70;
  }
  const std::string where = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  setenv("COMWIRE_LINE_PEER", where.c_str(), 1);

  pid_t child;
  if (posix_spawnp(&child, argv[i + 1], nullptr, nullptr, argv + i + 1, environ) != 0) {
    perror("line_peer: cannot start the program");
    return 70;
  }
  std::thread([listener] {
    for (;;) {
      const int sock = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (sock < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
      if (sock < 0) return;
      int one = 1;
      setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::thread([sock] { Line(sock).Serve(); }).detach();
    }
  }).detach();

  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> lock(g_links_mutex);
    for (const std::string& link : g_links) unlink(link.c_str());
    g_links.clear();
  }
  // The connections' threads end with the process.
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}
