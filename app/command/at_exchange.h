// The program's road to the module: AT command lines built in the caller's
// buffers (at_buffers.h), sent through comwire's AT transport, replies
// collected in the same record.
//
// Window thread only; one exchange at a time. The waits (the transport's and
// DelayWithMessages) keep dispatching the program's UI messages through
// comwire, so other handlers can run in the middle of an exchange: the
// session's running operation keeps a second command from starting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "at_buffers.h"

// Seconds the transport waits for a reply to begin.
inline constexpr int32_t kAtReplyTimeoutSeconds = 2;
// Shown by SendAtCommand when no reply arrives; %s is the command text alone.
inline constexpr char kAtNoReplyFormat[] = " %s : Don't Response !! ";

// Sends `command` followed directly by `argument` and one carriage return
// ("ATB" + "?" goes out as the five bytes A T B ? CR), then waits up to 2 s
// for the reply to begin (it ends after 500 ms of silence). Returns 1 when a
// reply arrived. Returns 0 on silence, on cancel or with no port open, after
// showing " %s : Don't Response !! " with the command text alone for %s.
// A null text counts as empty; a line that would not fit the buffer is cut.
int SendAtCommand(AtBuffers& buffers, const char* command, const char* argument);

// Sends `command` and `argument` back to back, adding nothing (the caller
// puts a carriage return inside the argument where one is wanted: "0\r").
// Does not wait and shows nothing.
void SendAtText(AtBuffers& buffers, const char* command, const char* argument);

// Waits for a reply to whatever was sent last, as SendAtCommand does, but
// shows nothing on silence. Returns the transport's result (1 reply, 0 none).
int WaitAtResponse(AtBuffers& buffers);

// Waits `milliseconds` of the transport's tick while the program's UI
// messages keep being dispatched; checks for messages at least once, also
// for 0 ms.
void DelayWithMessages(uint32_t milliseconds);
