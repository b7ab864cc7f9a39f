/*
 * Decides whether the last AT reply suits the last command and copies out its value. Reply is a
 * bounded view of AtResponseBuffer; ParseAtResponse picks a rule from the command text and hands
 * off to AcceptFirstLine or ParseDump, or checks for "OK" itself. Every success ends in Accept,
 * which copies into the caller's buffer, and every failure ends in Fail, which shows a message box
 * and returns 0 with the destination left as it was.
 */
#include "at_reply_parser.h"

#include <cstdio>
#include <cstring>

#include "host_ui.h"
#include "settings_dump.h"

namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// The reply as text: up to its first 0 byte, never past the buffer.
struct Reply {
  const char* text;
  std::size_t size;

  std::size_t FindLineEnd(std::size_t from) const {
    // i + 1 < size keeps the '\n' inside the text; the result is the position of the '\r', so
    // "OK\r\n" gives 2.
    for (std::size_t i = from; i + 1 < size; ++i) {
      if (text[i] == '\r' && text[i + 1] == '\n') return i;
    }
    return kNotFound;
  }
  bool BeginsWith(std::size_t at, const char* literal) const {
    const std::size_t n = std::strlen(literal);
    // at <= size is tested first so that size - at cannot wrap around.
    return at <= size && size - at >= n && std::memcmp(text + at, literal, n) == 0;
  }
};

Reply ReplyIn(const AtBuffers& buffers) {
  return {buffers.ResponseText(), strnlen(buffers.ResponseText(), kAtBufferSize)};
}

int Fail(const AtBuffers& buffers, const char* format) {
  // The command line as sent, trailing carriage return included.
  char command[kAtBufferSize + 1];
  // The command may fill all 4096 bytes with no terminator, so it is copied into a buffer one byte
  // longer and terminated there.
  const std::size_t n = strnlen(buffers.CommandText(), kAtBufferSize);
  std::memcpy(command, buffers.CommandText(), n);
  command[n] = '\0';
  char message[kAtBufferSize + 64];
  std::snprintf(message, sizeof message, format, command);
  ShowMessageBox(message);
  return 0;
}

int Accept(const Reply& reply, std::size_t from, std::size_t count, char* destination,
           int32_t* length, std::size_t capacity) {
  if (destination != nullptr && capacity > 0) {
    // Keeps room for the terminator: with capacity 2048 at most 2047 bytes are copied.
    if (count > capacity - 1) count = capacity - 1;
    std::memcpy(destination, reply.text + from, count);
    destination[count] = '\0';
  } else {
    // With nowhere to copy the value, success still returns 1 and reports length 0.
    count = 0;
  }
  if (length != nullptr) *length = static_cast<int32_t>(count);
  return 1;
}

// The first line of the reply is the value.
int AcceptFirstLine(const AtBuffers& buffers, const Reply& reply, char* destination, int32_t* length,
                    std::size_t capacity) {
  const std::size_t end = reply.FindLineEnd(0);
  if (end == kNotFound) return Fail(buffers, kAtBadReplyFormat);
  return Accept(reply, 0, end, destination, length, capacity);
}

void HandDumpLines(const Reply& reply, std::size_t from, ModuleSettings* dump) {
  if (dump == nullptr) return;
  char line[kAtLineBufferSize];
  // Each pass resumes behind the "\r\n"; text after the last pair is never passed on.
  for (std::size_t end; (end = reply.FindLineEnd(from)) != kNotFound; from = end + 2) {
    std::size_t n = end - from;
    if (n > sizeof line - 1) n = sizeof line - 1;
    std::memcpy(line, reply.text + from, n);
    line[n] = '\0';
    ParseSettingsDumpLine(*dump, line);
  }
}

int ParseDump(const AtBuffers& buffers, const Reply& reply, ModuleSettings* dump, char* destination,
              int32_t* length, std::size_t capacity) {
  const std::size_t first_end = reply.FindLineEnd(0);
  if (first_end == kNotFound) return Fail(buffers, kAtBadReplyFormat);
  // A reply that opens with "\r\n" has its status on the second line: "\r\nOK\r\nA\r\n" gives
  // start 2 and end 4.
  const std::size_t start = first_end == 0 ? 2 : 0;
  const std::size_t end = reply.FindLineEnd(start);
  if (end == kNotFound) return Fail(buffers, kAtBadReplyFormat);

  if (reply.BeginsWith(start, "OK")) {
    const std::size_t rest = end + 2;
    // The value is the whole rest, trailing "\r\n" included, while the dump gets the lines alone.
    const int result = Accept(reply, rest, reply.size - rest, destination, length, capacity);
    HandDumpLines(reply, rest, dump);
    return result;
  }
  if (reply.BeginsWith(start, "ERROR")) return Fail(buffers, kAtErrorReplyFormat);
  return Fail(buffers, kAtBadReplyFormat);
}

}  // namespace

int ParseAtResponse(const AtBuffers& buffers, ModuleSettings* dump, char* destination, int32_t* length,
                    std::size_t capacity) {
  const Reply reply = ReplyIn(buffers);
  const char* command = buffers.CommandText();

  // Tested before the command text so that an ERROR reply fails under every rule.
  if (reply.BeginsWith(0, "ERROR")) return Fail(buffers, kAtErrorReplyFormat);
  if (command[3] == '?') return AcceptFirstLine(buffers, reply, destination, length, capacity);
  // Checked ahead of the plain ATI test, which "ATI1" would also match.
  if (std::strncmp(command, "ATI1", 4) == 0) {
    return ParseDump(buffers, reply, dump, destination, length, capacity);
  }
  if (std::strncmp(command, "ATI", 3) == 0) {
    return AcceptFirstLine(buffers, reply, destination, length, capacity);
  }

  const std::size_t end = reply.FindLineEnd(0);
  if (end == kNotFound || !reply.BeginsWith(0, "OK")) return Fail(buffers, kAtBadReplyFormat);
  return Accept(reply, 0, end, destination, length, capacity);
}
