// Framed packets: STX, big-endian length, command word and data, ETX and a
// block check character. Replies end by their own length field or a NAK.
#include <string.h>

#include "library_state.h"
#include "textconv.h"
#include "trailsum.h"

using namespace comwire;

namespace {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kNak = 0x15;
constexpr uint32_t kFrameOverhead = 5;  // STX, two length bytes, ETX, check

// Check-byte type codes of the two device families (the same computation).
constexpr uint32_t kRendoxBcc = 27;
constexpr uint32_t kGantelBcc = 25;

// Builds STX, length, the `head` bytes, the body, ETX and the check in the
// command buffer and queues it. The frame must fit one queued write.
int SendFrame(const uint8_t* head, uint32_t head_length, const uint8_t* body, uint32_t n,
              uint32_t bcc_type) {
  if (gComStatus() == 0) return 0;
  const uint32_t payload = head_length + n;
  if (payload + kFrameOverhead > kPendingSize || (body == nullptr && n != 0)) return 0;

  uint8_t* frame = g.command_buffer;
  frame[0] = kStx;
  frame[1] = static_cast<uint8_t>(payload & 0xFF);
  frame[2] = static_cast<uint8_t>(payload >> 8);
  SwapLSBMSB(frame + 1, 2);
  if (head_length != 0) memcpy(frame + 3, head, head_length);
  if (n != 0) memcpy(frame + 3 + head_length, body, n);
  frame[3 + payload] = kEtx;
  AppendBcc(frame, bcc_type);  // also writes a zero byte after the check, not sent

  gComClear();
  if (gComWrite(frame, payload + kFrameOverhead) == 0) return 0;
  StartExchange();
  return 1;
}

int SendCommand(const uint16_t* command, const uint8_t* data, uint32_t n, uint32_t bcc_type) {
  if (command == nullptr) return 0;
  uint8_t word[2];
  memcpy(word, command, 2);  // in memory order, no swap
  return SendFrame(word, 2, data, n, bcc_type);
}

int WaitFrame(uint8_t* buffer, int32_t* length, int32_t seconds) {
  if (buffer == nullptr || length == nullptr) return 0;
  *length = 0;
  int32_t count = 0;
  for (;;) {
    uint8_t byte;
    const bool took = gComReadByte(&byte) != 0;
    if (took) {
      buffer[count++] = byte;
      if (count == 1 && byte == kNak) {
        *length = 1;
        return 1;
      }
      if (count >= 3) {
        uint8_t field[2] = {buffer[1], buffer[2]};
        SwapLSBMSB(field, 2);
        const uint32_t declared = field[0] | (static_cast<uint32_t>(field[1]) << 8);
        if (static_cast<uint32_t>(count) == declared + kFrameOverhead) {
          *length = count;
          return 1;
        }
      }
    }
    // Unlike the AT wait, time-out and cancel are tested on every pass.
    const uint32_t now = Tick();
    if (TimedOut(seconds, now)) {
      *length = count;
      return 0;
    }
    if (g.cancel_requested.load() != 0) return 0;
    if (!took) BlockFor(TicksToTimeout(seconds, now), true);
  }
}

}  // namespace

extern "C" {

COMWIRE_API int Rendox_Cmd(const uint16_t* command, const uint8_t* data, uint32_t n) {
  return SendCommand(command, data, n, kRendoxBcc);
}
COMWIRE_API int Rendox_CmdPk(const uint8_t* body, uint32_t n) {
  return SendFrame(nullptr, 0, body, n, kRendoxBcc);
}
COMWIRE_API int Rendox_WaitResponse(uint8_t* buffer, int32_t* length, int32_t seconds) {
  return WaitFrame(buffer, length, seconds);
}
COMWIRE_API int Rendox_PollResponse(void) { return VatroBT_PollResponse(); }
COMWIRE_API void Rendox_CmdCancel(void) { VatroBT_CmdCancel(); }

COMWIRE_API int Gantel_Cmd(const uint16_t* command, const uint8_t* data, uint32_t n) {
  return SendCommand(command, data, n, kGantelBcc);
}
COMWIRE_API int Gantel_CmdPk(const uint8_t* body, uint32_t n) {
  return SendFrame(nullptr, 0, body, n, kGantelBcc);
}
COMWIRE_API int Gantel_WaitResponse(uint8_t* buffer, int32_t* length, int32_t seconds) {
  return WaitFrame(buffer, length, seconds);
}
COMWIRE_API int Gantel_PollResponse(void) { return VatroBT_PollResponse(); }
COMWIRE_API void Gantel_CmdCancel(void) { VatroBT_CmdCancel(); }

}  // extern "C"
