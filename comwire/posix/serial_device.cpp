// Serial devices on POSIX systems: termios, poll() and eventfd.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "portmap.h"
#include "serial_device.h"
#include "termios_mapping.h"

namespace comwire {
namespace os {
namespace {

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Modem-line ioctls fail with ENOTTY on a pseudo-terminal (and on some
// adapters without the lines); the line then simply has no such control.
void SetModemLine(int fd, int line, bool on) {
  ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

bool ResolvePortName(const char* com_name, std::string& path) {
  if (portmap::Resolve(com_name, path)) return true;
  // A device seen for the first time gets its name now.
  portmap::RegisterPresentDevices();
  return portmap::Resolve(com_name, path);
}

}  // namespace

bool Open(Device& d, const PortSettings& s) {
  std::string path;
  if (!ResolvePortName(s.name, path)) return false;
  d.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (d.fd < 0) return false;
  // flock keeps out every other opener, root included (root ignores TIOCEXCL).
  if (!isatty(d.fd) || flock(d.fd, LOCK_EX | LOCK_NB) != 0 || tcgetattr(d.fd, &d.saved) != 0) {
    CloseFd(d.fd);
    return false;
  }
  ioctl(d.fd, TIOCEXCL);

  struct termios t = d.saved;
  ApplyLineSettings(t, s);
  if (tcsetattr(d.fd, TCSANOW, &t) != 0) {
    // A pseudo-terminal refuses parity and byte-size changes: keep what the
    // device has for those and set the rest.
    KeepCharacterFormat(t, d.saved);
    tcsetattr(d.fd, TCSANOW, &t);
  }
  SetModemLine(d.fd, TIOCM_DTR, true);
  SetModemLine(d.fd, TIOCM_RTS, s.rts_on);
  d.rts_raised = s.rts_on;
  tcflush(d.fd, TCIOFLUSH);

  d.stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  d.kick_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (d.stop_fd < 0 || d.kick_fd < 0) {
    Close(d);
    return false;
  }
  return true;
}

void Close(Device& d) {
  if (d.fd >= 0) {
    tcflush(d.fd, TCIOFLUSH);
    tcsetattr(d.fd, TCSANOW, &d.saved);
    ioctl(d.fd, TIOCNXCL);
  }
  CloseFd(d.fd);  // also releases the flock
  CloseFd(d.stop_fd);
  CloseFd(d.kick_fd);
}

RxWait WaitReceive(Device& d, bool want_data) {
  struct pollfd fds[3] = {{d.stop_fd, POLLIN, 0}, {d.kick_fd, POLLIN, 0}, {d.fd, POLLIN, 0}};
  for (;;) {
    int n = poll(fds, want_data ? 3 : 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return RxWait::kStopped;  // cannot wait at all: end rather than spin
    break;
  }
  if (fds[0].revents != 0) return RxWait::kStopped;
  if (fds[1].revents != 0) {
    uint64_t count;
    if (read(d.kick_fd, &count, sizeof count) < 0) { /* already drained */ }
    return RxWait::kKicked;
  }
  if (fds[2].revents & POLLIN) return RxWait::kReadable;
  return RxWait::kLineDown;  // POLLHUP, POLLERR, POLLNVAL
}

int32_t Read(Device& d, uint8_t* into, uint32_t max) {
  for (;;) {
    ssize_t n = read(d.fd, into, max);
    if (n > 0) return static_cast<int32_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return 0;
    return -1;  // end of file (hang-up) or EIO: the device went away
  }
}

bool WriteAll(Device& d, const uint8_t* data, uint32_t length) {
  uint32_t done = 0;
  while (done < length) {
    ssize_t n = write(d.fd, data + done, length - done);
    if (n > 0) {
      done += static_cast<uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    // The driver's queue is full (flow control or a slow line): wait for room.
    struct pollfd fds[2] = {{d.stop_fd, POLLIN, 0}, {d.fd, POLLOUT, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return false;
    if (fds[0].revents != 0) return false;
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
  }
  if (!d.rts_raised) {
    // RTS goes up once the first write has left, so that a line opened with
    // RTS off still signals ready after it first talked.
    SetModemLine(d.fd, TIOCM_RTS, true);
    d.rts_raised = true;
  }
  return true;
}

void FlushInput(Device& d) {
  if (d.fd >= 0) tcflush(d.fd, TCIFLUSH);
}

void KickReceive(Device& d) {
  uint64_t one = 1;
  if (write(d.kick_fd, &one, sizeof one) < 0) { /* counter full: a kick is pending anyway */ }
}

void Stop(Device& d) {
  uint64_t one = 1;
  if (write(d.stop_fd, &one, sizeof one) < 0) { /* a stop is pending anyway */ }
}

void NameThread(std::thread& thread, const char* name) {
  pthread_setname_np(thread.native_handle(), name);
}

}  // namespace os
}  // namespace comwire
