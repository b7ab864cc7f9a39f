// The buffers of the AT exchange: the command line exactly as sent and the
// reply as the transport delivered it, each with its length. One record per
// session (the main window's, a command-line run's, a test's); every send,
// wait and parse works on the record it is handed. Fixed sizes: nothing here
// allocates.
//
// Both buffers are zero-filled before every send, so their texts are always
// NUL-terminated and a reply never carries text of an earlier one.
//   AtCommandBuffer   the command line exactly as sent (verb, argument, and
//                     for SendAtCommand one carriage return).
//   AtResponseBuffer  the reply as the transport delivered it, the module's
//                     echo already removed; also zero-filled before every
//                     wait. Callers may read it (ResponseText) until the next
//                     send or wait.
//   AtCommandLength   bytes handed to the transport for the last command.
//   AtResponseLength  bytes the last wait delivered (0 before every wait).
//   Progress          the count of a sequence's commands (sequence_progress.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "sequence_progress.h"

inline constexpr std::size_t kAtBufferSize = 4096;

struct AtBuffers {
  uint8_t AtCommandBuffer[kAtBufferSize];
  uint8_t AtResponseBuffer[kAtBufferSize];
  int32_t AtCommandLength;
  int32_t AtResponseLength;
  // The commands of the sequence under way, counted as they go out.
  SequenceProgress Progress;

  const char* CommandText() const { return reinterpret_cast<const char*>(AtCommandBuffer); }
  const char* ResponseText() const { return reinterpret_cast<const char*>(AtResponseBuffer); }
};

// Fills AtCommandBuffer and AtCommandLength as a send does, and clears
// AtResponseBuffer and AtResponseLength, without touching the line. Used by
// the sends; tests use it to stage a command for ParseAtResponse.
void BuildAtCommandLine(AtBuffers& buffers, const char* command, const char* argument, bool add_carriage_return);
