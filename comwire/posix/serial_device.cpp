// Serial devices on POSIX systems: termios, poll() and eventfd.
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The group owning the device node, by name (its number when it has none).
void NoteDeviceGroup(const std::string& path, gComOpenError& why) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;
  std::vector<char> buffer(4096);
  struct group entry;
  struct group* found = nullptr;
  if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    CopyField(why.device_group, found->gr_name);
  } else {
    CopyField(why.device_group, std::to_string(st.st_gid).c_str());
  }
}

// The process holding a flock on the open `fd`, from /proc/locks, whose lines
// read "1: FLOCK  ADVISORY  WRITE 1234 00:19:3 0 EOF" (pid, then the file
// system's major:minor in hex and the inode). Waiters ("1: -> FLOCK ...")
// hold nothing and are passed over.
void NoteLockHolder(int fd, gComOpenError& why) {
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string id, kind, mode, access, file;
    long pid = 0;
    if (!(fields >> id >> kind >> mode >> access >> pid >> file) || kind != "FLOCK") continue;
    unsigned major_number = 0, minor_number = 0;
    unsigned long inode = 0;
    if (sscanf(file.c_str(), "%x:%x:%lu", &major_number, &minor_number, &inode) != 3) continue;
    if (major_number != major(st.st_dev) || minor_number != minor(st.st_dev) || inode != st.st_ino ||
        pid <= 0) {
      continue;
    }
    why.holder_pid = static_cast<int32_t>(pid);
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
    CopyField(why.holder_name, name.c_str());
    return;
  }
}

// Why open() refused the device node.
void NoteOpenFailure(const std::string& path, int error, gComOpenError& why) {
  switch (error) {
    case ENOENT: case ENXIO: case ENODEV:
      SetOpenError(why, GCOM_OPEN_NO_DEVICE, error);
      break;
    case EACCES: case EPERM:
      SetOpenError(why, GCOM_OPEN_NO_PERMISSION, error);
      NoteDeviceGroup(path, why);
      break;
    case EBUSY:  // TIOCEXCL of another opener
      SetOpenError(why, GCOM_OPEN_BUSY, error);
      break;
    case EISDIR:
      SetOpenError(why, GCOM_OPEN_NOT_A_TERMINAL, error);
      break;
    default:
      SetOpenError(why, GCOM_OPEN_SYSTEM, error);
      break;
  }
  CopyField(why.device, path.c_str());
}

}  // namespace

bool Open(Device& d, const PortSettings& s, gComOpenError& why) {
  std::string path;
  if (!ResolvePortName(s.name, path)) {
    SetOpenError(why, GCOM_OPEN_NO_SUCH_PORT, 0);
    return false;
  }
  d.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (d.fd < 0) {
    NoteOpenFailure(path, errno, why);
    return false;
  }
  // flock keeps out every other opener, root included (root ignores TIOCEXCL).
  if (!isatty(d.fd)) {
    SetOpenError(why, GCOM_OPEN_NOT_A_TERMINAL, errno);
  } else if (flock(d.fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    SetOpenError(why, error == EWOULDBLOCK ? GCOM_OPEN_BUSY : GCOM_OPEN_SYSTEM, error);
    if (error == EWOULDBLOCK) NoteLockHolder(d.fd, why);
  } else if (tcgetattr(d.fd, &d.saved) != 0) {
    SetOpenError(why, GCOM_OPEN_SYSTEM, errno);
  }
  if (why.reason != GCOM_OPEN_OK) {
    CopyField(why.device, path.c_str());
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
    SetOpenError(why, GCOM_OPEN_SYSTEM, errno);
    CopyField(why.device, path.c_str());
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

bool ThreadsOutliveUnload() { return true; }

}  // namespace os
}  // namespace comwire
