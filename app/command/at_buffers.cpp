#include <cstring>

#include "at_exchange.h"

uint8_t AtCommandBuffer[kAtBufferSize];
uint8_t AtResponseBuffer[kAtBufferSize];
int32_t AtCommandLength = 0;
int32_t AtResponseLength = 0;

namespace {

// Appends at most `room` bytes of `text` at `out`; returns the count.
std::size_t AppendBounded(uint8_t* out, std::size_t room, const char* text) {
  if (text == nullptr) return 0;
  const std::size_t n = strnlen(text, room);
  std::memcpy(out, text, n);
  return n;
}

}  // namespace

void BuildAtCommandLine(const char* command, const char* argument, bool add_carriage_return) {
  std::memset(AtCommandBuffer, 0, sizeof AtCommandBuffer);
  std::memset(AtResponseBuffer, 0, sizeof AtResponseBuffer);
  // Keep the last byte as the terminator, and room for the carriage return.
  const std::size_t limit = sizeof AtCommandBuffer - 1 - (add_carriage_return ? 1 : 0);
  std::size_t used = AppendBounded(AtCommandBuffer, limit, command);
  used += AppendBounded(AtCommandBuffer + used, limit - used, argument);
  if (add_carriage_return) AtCommandBuffer[used++] = '\r';
  AtCommandLength = static_cast<int32_t>(used);
  AtResponseLength = 0;
}
