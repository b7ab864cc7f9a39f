/*
 * Test helper, preloaded into Wine processes (LD_PRELOAD): gives a
 * pseudo-terminal the modem lines of a serial adapter.
 *
 * A pty has no modem lines: TIOCMGET, TIOCMSET, TIOCMBIS and TIOCMBIC fail
 * with ENOTTY there. Wine turns that into failures of GetCommModemStatus and
 * EscapeCommFunction, and its WaitCommEvent ends at once (or spins) instead of
 * waiting. Where the real ioctl fails with ENOTTY on a terminal, this answers
 * instead: DTR and RTS are remembered per terminal (both on at first, as a
 * serial driver raises them on open), DSR and DCD read as asserted.
 *
 * With COMWIRE_MODEM_LOG set, every change of DTR or RTS appends a line
 * "<terminal> DTR=<0|1> RTS=<0|1>" to that file, for the test's peer to read,
 * and CTS reads as the test's peer last wrote it there, in a line
 * "<terminal> CTS=<0|1>" (the peer also stops the terminal's output while
 * CTS is low, see line_peer.cpp).
 * Everything else passes through untouched.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

typedef int (*ioctl_fn)(int, unsigned long, ...);

enum { kMaxLines = 64 };
static struct {
  dev_t device;
  int bits; /* TIOCM_DTR | TIOCM_RTS as set */
} lines[kMaxLines];
static int line_count;
static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;

static void log_change(int fd, int bits) {
  const char *log = getenv("COMWIRE_MODEM_LOG");
  if (log == NULL || *log == '\0') return;
  char name[128];
  if (ttyname_r(fd, name, sizeof name) != 0) snprintf(name, sizeof name, "fd%d", fd);
  char text[192];
  int n = snprintf(text, sizeof text, "%s DTR=%d RTS=%d\n", name, (bits & TIOCM_DTR) != 0,
                   (bits & TIOCM_RTS) != 0);
  int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (out < 0) return;
  if (write(out, text, (size_t)n) != n) { /* the log is best effort */ }
  close(out);
}

/* 0 when the modem log's last CTS line for the terminal behind `fd` says
 * CTS is low, else TIOCM_CTS. */
static int cts_bit(int fd) {
  const char *log = getenv("COMWIRE_MODEM_LOG");
  if (log == NULL || *log == '\0') return TIOCM_CTS;
  char name[128];
  if (ttyname_r(fd, name, sizeof name) != 0) return TIOCM_CTS;
  FILE *in = fopen(log, "re");
  if (in == NULL) return TIOCM_CTS;
  int bit = TIOCM_CTS;
  char line[192], tty[128];
  int up;
  while (fgets(line, sizeof line, in) != NULL) {
    if (sscanf(line, "%127s CTS=%d", tty, &up) == 2 && strcmp(tty, name) == 0) bit = up ? TIOCM_CTS : 0;
  }
  fclose(in);
  return bit;
}

/* The remembered lines of the terminal behind `fd`, or NULL when the table
 * is full. Called with the mutex held. */
static int *line_bits(dev_t device) {
  for (int i = 0; i < line_count; ++i) {
    if (lines[i].device == device) return &lines[i].bits;
  }
  if (line_count == kMaxLines) return NULL;
  lines[line_count].device = device;
  lines[line_count].bits = TIOCM_DTR | TIOCM_RTS;
  return &lines[line_count++].bits;
}

static int answer(int fd, unsigned long request, int *arg) {
  struct stat st;
  if (arg == NULL || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) {
    errno = ENOTTY;
    return -1;
  }
  pthread_mutex_lock(&mutex);
  int *bits = line_bits(st.st_rdev);
  if (bits == NULL) {
    pthread_mutex_unlock(&mutex);
    errno = ENOTTY;
    return -1;
  }
  const int before = *bits;
  const int settable = TIOCM_DTR | TIOCM_RTS;
  switch (request) {
    case TIOCMGET: *arg = *bits | cts_bit(fd) | TIOCM_DSR | TIOCM_CAR; break;
    case TIOCMSET: *bits = *arg & settable; break;
    case TIOCMBIS: *bits |= *arg & settable; break;
    case TIOCMBIC: *bits &= ~(*arg & settable); break;
  }
  const int after = *bits;
  pthread_mutex_unlock(&mutex);
  if (after != before) log_change(fd, after);
  return 0;
}

int ioctl(int fd, unsigned long request, ...) {
  static ioctl_fn real;
  if (real == NULL) real = (ioctl_fn)dlsym(RTLD_NEXT, "ioctl");
  va_list args;
  va_start(args, request);
  void *arg = va_arg(args, void *);
  va_end(args);
  const int result = real(fd, request, arg);
  if (result == 0 || errno != ENOTTY) return result;
  if (request != TIOCMGET && request != TIOCMSET && request != TIOCMBIS && request != TIOCMBIC) {
    return result;
  }
  return answer(fd, request, (int *)arg);
}
