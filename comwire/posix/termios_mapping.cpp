/*
 * Turns the library's PortSettings into a struct termios. ApplyLineSettings starts from cfmakeraw
 * and then sets speed, byte size, parity, stop bits and flow control over it, so the raw defaults
 * must come first. KeepCharacterFormat copies only the byte size, parity bits and INPCK from
 * another termios into the target.
 */
#include "termios_mapping.h"

namespace comwire {
namespace {

// One entry pairs a numeric baud with its termios speed constant; a baud is looked up only by
// exact match.
struct Rate {
  uint32_t baud;
  speed_t code;
};

constexpr Rate kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

}  // namespace

void ApplyLineSettings(struct termios& t, const PortSettings& s) {
  cfmakeraw(&t);
  t.c_cflag |= CREAD | CLOCAL;
  // Non-blocking reads return EAGAIN (not 0) when nothing waits.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;

  // A baud missing from kRates matches nothing, so t keeps whatever speeds it held.
  for (const Rate& r : kRates) {
    if (r.baud == s.baud) {
      cfsetispeed(&t, r.code);
      cfsetospeed(&t, r.code);
    }
  }

  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag &= ~CSIZE;
  // Example: data_bits 7 picks kSizes[2], CS7; 4 or 9 fall back to CS8.
  t.c_cflag |= (s.data_bits >= 5 && s.data_bits <= 8) ? kSizes[s.data_bits - 5] : CS8;

  // Cleared first so parity bits already in t never survive a change to none.
  t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  switch (s.parity) {
    // Odd with CMSPAR (case 3) gives mark parity, and even with CMSPAR (case 4) gives space.
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (t.c_cflag & PARENB) t.c_iflag |= INPCK;

  // Any nonzero value, one and a half included, sets two stop bits.
  if (s.stop_bits != 0) t.c_cflag |= CSTOPB; else t.c_cflag &= ~CSTOPB;
  if (s.cts_flow) t.c_cflag |= CRTSCTS; else t.c_cflag &= ~CRTSCTS;
  if (s.xon_xoff) t.c_iflag |= IXON | IXOFF; else t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cc[VSTART] = 0x11;
  t.c_cc[VSTOP] = 0x13;
}

void KeepCharacterFormat(struct termios& t, const struct termios& from) {
  constexpr tcflag_t kFormat = CSIZE | PARENB | PARODD | CMSPAR;
  t.c_cflag = (t.c_cflag & ~kFormat) | (from.c_cflag & kFormat);
  t.c_iflag = (t.c_iflag & ~INPCK) | (from.c_iflag & INPCK);
}

}  // namespace comwire
