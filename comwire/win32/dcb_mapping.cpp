#include "dcb_mapping.h"

namespace comwire {

void ApplyLineSettings(DCB& dcb, const PortSettings& s) {
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = s.baud;
  dcb.ByteSize = (s.data_bits >= 5 && s.data_bits <= 8) ? s.data_bits : 8;
  // NOPARITY 0, ODDPARITY 1, EVENPARITY 2, MARKPARITY 3, SPACEPARITY 4: the
  // library's numbers.
  dcb.Parity = s.parity <= SPACEPARITY ? s.parity : NOPARITY;
  // One and a half stop bits exist only with 5 data bits; drivers refuse the
  // whole setting otherwise, so with more bits it is two, as on Linux.
  if (s.stop_bits == 0) {
    dcb.StopBits = ONESTOPBIT;
  } else {
    dcb.StopBits = s.stop_bits == 1 && dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
  }
  dcb.fBinary = TRUE;
  dcb.fParity = TRUE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fNull = FALSE;
  // With abort on error a line error would fail every read and write until
  // the error is cleared; the receive thread clears errors as it reads.
  dcb.fAbortOnError = FALSE;
  dcb.fOutxCtsFlow = s.cts_flow ? TRUE : FALSE;
  dcb.fOutxDsrFlow = s.dsr_flow ? TRUE : FALSE;
  dcb.fRtsControl = s.rts_on ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
  dcb.fOutX = s.xon_xoff ? TRUE : FALSE;
  dcb.fInX = s.xon_xoff ? TRUE : FALSE;
  dcb.fTXContinueOnXoff = s.xon_xoff ? TRUE : FALSE;
  dcb.XonLim = 300;
  dcb.XoffLim = 300;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
}

void KeepCharacterFormat(DCB& dcb, const DCB& from) {
  dcb.ByteSize = from.ByteSize;
  dcb.Parity = from.Parity;
}

COMMTIMEOUTS LineTimeouts(uint32_t baud) {
  COMMTIMEOUTS t{};
  // A read asks for the bytes ClearCommError reported and ends as soon as
  // they are in; it never waits more than a second for bytes that are not
  // there (with both totals 0 some drivers wait for a byte forever).
  t.ReadIntervalTimeout = MAXDWORD;
  t.ReadTotalTimeoutMultiplier = 0;
  t.ReadTotalTimeoutConstant = 1000;
  t.WriteTotalTimeoutMultiplier = baud != 0 ? 19200 / baud : 0;  // whole ms per byte
  t.WriteTotalTimeoutConstant = 1000;
  return t;
}

}  // namespace comwire
