// AT command lines: send, then collect the reply without its echo until the
// line falls silent.
#include <string.h>

#include "library_state.h"

using namespace comwire;

namespace {

// Ends of the time-out and silence windows. Both tests are strict: a window
// of w ms is over when more than w ticks have passed, so its deadline is w + 1.
uint64_t TicksLeft(uint32_t since, uint64_t window, uint32_t now) {
  const uint32_t passed = now - since;
  return passed > window ? 0 : window + 1 - passed;
}

uint64_t TimeoutWindow(int32_t seconds) {
  return seconds > 0 ? static_cast<uint64_t>(seconds) * 1000 : kNoDeadline;
}

// While bytes stream in, the UI still gets a look-in this often.
constexpr uint32_t kBytesPerPump = 64;

// The reply buffer has no size argument; every caller passes one as large as
// the command buffer. Keep one byte free so a zero-filled buffer still ends in
// a terminator, and drop what a runaway line sends beyond that.
constexpr int32_t kReplyKeep = static_cast<int32_t>(kCommandSize) - 1;

}  // namespace

namespace comwire {

// The time-out rule shared by both waits.
bool TimedOut(int32_t seconds, uint32_t now) {
  return seconds > 0 && static_cast<uint64_t>(now - g.command_start_time) > TimeoutWindow(seconds);
}

uint64_t TicksToTimeout(int32_t seconds, uint32_t now) {
  return seconds > 0 ? TicksLeft(g.command_start_time, TimeoutWindow(seconds), now) : kNoDeadline;
}

// Starts an exchange once its bytes are queued.
void StartExchange() {
  g.cancel_requested.store(0);
  g.command_start_time = Tick();
}

}  // namespace comwire

extern "C" {

COMWIRE_API int VatroBT_CmdPk(const uint8_t* bytes, uint32_t length) {
  if (gComStatus() == 0) return 0;
  if (length >= kCommandSize || (bytes == nullptr && length != 0)) return 0;
  memset(g.command_buffer, 0, kCommandSize);
  if (length != 0) memcpy(g.command_buffer, bytes, length);
  gComClear();
  if (gComWrite(g.command_buffer, length) == 0) return 0;
  StartExchange();
  return 1;
}

COMWIRE_API int VatroBT_WaitResponse(uint8_t* buffer, int32_t* length, int32_t seconds) {
  if (buffer == nullptr || length == nullptr) return 0;
  *length = 0;
  // The command text: the command up to its first zero byte.
  const size_t text = strnlen(reinterpret_cast<const char*>(g.command_buffer), kCommandSize);
  int32_t count = 0;
  bool arrived = false;
  bool echo_dropped = false;
  uint32_t last_byte = 0;
  uint32_t streak = 0;

  for (;;) {
    uint8_t byte;
    if (gComReadByte(&byte) != 0) {
      if (count < kReplyKeep) buffer[count++] = byte;
      arrived = true;
      last_byte = Tick();
      // The echo is tested at this one count only.
      if (!echo_dropped && static_cast<size_t>(count) == text + 2 &&
          memcmp(buffer, g.command_buffer, text) == 0) {
        memset(buffer, 0, text + 2);
        count = 0;
        echo_dropped = true;
        arrived = false;
        g.command_start_time = Tick();
      }
      if (++streak % kBytesPerPump == 0) PumpMessages();
      continue;
    }
    const uint32_t now = Tick();
    if (arrived && now - last_byte > kSilenceMs) {
      *length = count;
      return 1;
    }
    if (TimedOut(seconds, now)) {
      *length = count;
      return 0;
    }
    if (g.cancel_requested.load() != 0) return 0;

    // Sleep until a byte, a cancel, a UI message or the nearer deadline.
    uint64_t ticks = TicksToTimeout(seconds, now);
    if (arrived) {
      const uint64_t silence = TicksLeft(last_byte, kSilenceMs, now);
      if (silence < ticks) ticks = silence;
    }
    BlockFor(ticks, true);
  }
}

COMWIRE_API int VatroBT_PollResponse(void) { return 1; }

COMWIRE_API void VatroBT_CmdCancel(void) {
  g.cancel_requested.store(1);
  NotifyWaiters();
}

}  // extern "C"
