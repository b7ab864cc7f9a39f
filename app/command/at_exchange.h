// The program's road to the module: AT command lines built in program-wide
// buffers, sent through comwire's AT transport, replies collected in a
// program-wide buffer.
//
// Window thread only; one exchange at a time. The waits (the transport's and
// DelayWithMessages) keep dispatching the program's UI messages through
// comwire, so other handlers can run in the middle of an exchange: the pages
// guard against a second command with their button states.
//
// Buffers. Both are zero-filled before every send, so their texts are always
// NUL-terminated and a reply never carries text of an earlier one.
//   AtCommandBuffer   the command line exactly as sent (verb, argument, and
//                     for SendAtCommand one carriage return).
//   AtResponseBuffer  the reply as the transport delivered it, the module's
//                     echo already removed; also zero-filled before every
//                     wait. Pages may read it (AtResponseText) until the next
//                     send or wait.
//   AtCommandLength   bytes handed to the transport for the last command.
//   AtResponseLength  bytes the last wait delivered (0 before every wait).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kAtBufferSize = 4096;
// Seconds the transport waits for a reply to begin.
inline constexpr int32_t kAtReplyTimeoutSeconds = 2;
// Shown by SendAtCommand when no reply arrives; %s is the command text alone.
inline constexpr char kAtNoReplyFormat[] = " %s : Don't Response !! ";

extern uint8_t AtCommandBuffer[kAtBufferSize];
extern uint8_t AtResponseBuffer[kAtBufferSize];
extern int32_t AtCommandLength;
extern int32_t AtResponseLength;

inline const char* AtCommandText() { return reinterpret_cast<const char*>(AtCommandBuffer); }
inline const char* AtResponseText() { return reinterpret_cast<const char*>(AtResponseBuffer); }

// Sends `command` followed directly by `argument` and one carriage return
// ("ATB" + "?" goes out as the five bytes A T B ? CR), then waits up to 2 s
// for the reply to begin (it ends after 500 ms of silence). Returns 1 when a
// reply arrived. Returns 0 on silence, on cancel or with no port open, after
// showing " %s : Don't Response !! " with the command text alone for %s.
// A null text counts as empty; a line that would not fit the buffer is cut.
int SendAtCommand(const char* command, const char* argument);

// Sends `command` and `argument` back to back, adding nothing (the caller
// puts a carriage return inside the argument where one is wanted: "0\r").
// Does not wait and shows nothing.
void SendAtText(const char* command, const char* argument);

// Waits for a reply to whatever was sent last, as SendAtCommand does, but
// shows nothing on silence. Returns the transport's result (1 reply, 0 none).
int WaitAtResponse();

// Waits `milliseconds` of the transport's tick while the program's UI
// messages keep being dispatched; checks for messages at least once, also
// for 0 ms.
void DelayWithMessages(uint32_t milliseconds);

// Fills AtCommandBuffer and AtCommandLength as a send does, and clears
// AtResponseBuffer and AtResponseLength, without touching the line. Used by
// the sends; tests use it to stage a command for ParseAtResponse.
void BuildAtCommandLine(const char* command, const char* argument, bool add_carriage_return);
