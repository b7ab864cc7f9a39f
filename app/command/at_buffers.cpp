#include "at_buffers.h"

#include <cstring>

namespace {

// Appends at most `room` bytes of `text` at `out`; returns the count.
std::size_t AppendBounded(uint8_t* out, std::size_t room, const char* text) {
  if (text == nullptr) return 0;
  const std::size_t n = strnlen(text, room);
  std::memcpy(out, text, n);
  return n;
}

}  // namespace

void BuildAtCommandLine(AtBuffers& buffers, const char* command, const char* argument, bool add_carriage_return) {
  uint8_t* const line = buffers.AtCommandBuffer;
  std::memset(line, 0, sizeof buffers.AtCommandBuffer);
  std::memset(buffers.AtResponseBuffer, 0, sizeof buffers.AtResponseBuffer);
  // Keep the last byte as the terminator, and room for the carriage return.
  const std::size_t limit = sizeof buffers.AtCommandBuffer - 1 - (add_carriage_return ? 1 : 0);
  std::size_t used = AppendBounded(line, limit, command);
  used += AppendBounded(line + used, limit - used, argument);
  if (add_carriage_return) line[used++] = '\r';
  buffers.AtCommandLength = static_cast<int32_t>(used);
  buffers.AtResponseLength = 0;
}
