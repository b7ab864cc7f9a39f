#include "line_finder.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "at_exchange.h"
#include "comwire.h"

namespace {

constexpr uint8_t kAtLine[] = {'A', 'T', '\r'};

// Rates in the order a module is likely to be set to them.
constexpr uint32_t kRatesByLikelihood[] = {115200, 9600, 19200, 57600, 38400, 4800, 2400, 1200};
constexpr uint8_t kParitiesByLikelihood[] = {0, 2, 1};  // none, even, odd

PortLineSettings Line(uint32_t baud, uint8_t parity, uint8_t stop_bits, uint8_t flow) {
  PortLineSettings line{};
  line.dataBits = 8;
  line.baudRate = baud;
  line.parity = parity;
  line.stopBits = stop_bits;
  line.flowFlags = flow;
  return line;
}

bool SameLine(const PortLineSettings& a, const PortLineSettings& b) {
  return a.baudRate == b.baudRate && a.parity == b.parity && a.stopBits == b.stopBits &&
         a.flowFlags == b.flowFlags;
}

LineCandidates BuildOrder() {
  LineCandidates order{};
  int n = 0;
  auto add = [&](const PortLineSettings& line) {
    for (int i = 0; i < n; ++i) {
      if (SameLine(order.lines[i], line)) return;
    }
    order.lines[n++] = line;
  };
  add(Line(19200, 0, kStopOne, kFlowHandshake));  // the module's factory line
  add(Line(115200, 0, kStopOne, kFlowNone));      // the program's default line
  for (uint8_t parity : kParitiesByLikelihood) {
    for (uint8_t stop : {kStopOne, kStopTwo}) {
      for (uint32_t baud : kRatesByLikelihood) {
        for (uint8_t flow : {kFlowNone, kFlowHandshake}) add(Line(baud, parity, stop, flow));
      }
    }
  }
  return order;
}

// A line "OK" anywhere in the reply: behind the echo, or behind what a
// module that heard noise before puts ahead of it.
bool HasOkLine(const uint8_t* reply, int32_t length) {
  for (int32_t i = 0; i + 4 <= length; ++i) {
    const bool line_start = i == 0 || (i >= 2 && reply[i - 2] == '\r' && reply[i - 1] == '\n');
    if (line_start && std::memcmp(reply + i, "OK\r\n", 4) == 0) return true;
  }
  return false;
}

enum class Try { kOk, kSilent, kHeard, kPortGone, kCancelled };

// One "AT" CR on the open port. `windowed`: a line still silent after the
// try's window is given up (the transport's time-out counts in whole
// seconds, far too long for 96 tries); a line that has started to answer is
// heard out by the transport's wait, to its silence after the last byte.
Try SendAt(bool windowed, const std::atomic<bool>& cancelled) {
  // One byte in front of the transport's 4096: the byte that showed the line
  // alive is kept with the rest of the reply.
  uint8_t reply[kAtBufferSize + 1] = {};
  int32_t length = 0;
  int32_t taken = 0;
  if (VatroBT_CmdPk(kAtLine, sizeof kAtLine) == 0) return Try::kPortGone;
  if (windowed) {
    gComDelay(kLineTryWindowMs);
    if (cancelled.load()) return Try::kCancelled;
    if (gComReadByte(&reply[0]) == 0) return Try::kSilent;
    taken = 1;
  }
  // The echo is not dropped once its first byte was taken, which does not
  // matter: the OK is looked for on every line of the reply.
  const int complete = VatroBT_WaitResponse(reply + taken, &length, kAtReplyTimeoutSeconds);
  if (cancelled.load()) return Try::kCancelled;
  if (complete != 0 && HasOkLine(reply, length + taken)) return Try::kOk;
  return taken + length > 0 ? Try::kHeard : Try::kSilent;
}

// A line that gave something else back (an ERROR for noise the module heard
// at an earlier, wrong line ahead of this "AT") is asked once more.
Try TryLine(const std::atomic<bool>& cancelled) {
  const Try first = SendAt(true, cancelled);
  if (first != Try::kHeard) return first;
  return SendAt(false, cancelled);
}

}  // namespace

const LineCandidates& LineSearchOrder() {
  static const LineCandidates order = BuildOrder();
  return order;
}

LineSearchResult LineSearch::Run(const char* com_name, PortLineSettings* found, LineTryHook hook,
                                 void* context, OpenFailure* failure) {
  cancelled_.store(false);
  LineSearchResult result = LineSearchResult::kNothingAnswered;
  OpenAttempt attempt{};  // the search's own opens: no page's record
  {
    const LineCandidates& order = LineSearchOrder();
    for (int i = 0; i < kLineCandidateCount; ++i) {
      PortLineSettings line = order.lines[i];
      std::snprintf(line.portName, sizeof line.portName, "%s", com_name != nullptr ? com_name : "");
      if (cancelled_.load() || (hook != nullptr && !hook(context, i + 1, kLineCandidateCount, line))) {
        result = LineSearchResult::kCancelled;
        break;
      }
      if (OpenLine(attempt, line, failure) == 0) {
        result = LineSearchResult::kPortError;
        break;
      }
      const Try outcome = TryLine(cancelled_);
      if (outcome == Try::kOk) {
        if (found != nullptr) *found = line;
        result = LineSearchResult::kFound;
        break;
      }
      if (outcome == Try::kCancelled) {
        result = LineSearchResult::kCancelled;
        break;
      }
      if (outcome == Try::kPortGone) {
        result = LineSearchResult::kPortError;
        break;
      }
    }
  }
  gComClose();
  return result;
}

void LineSearch::Cancel() {
  cancelled_.store(true);
  VatroBT_CmdCancel();
}

LineSearchResult FindModuleLine(const char* com_name, PortLineSettings* found, LineTryHook hook,
                                 void* context, OpenFailure* failure) {
  LineSearch search;
  return search.Run(com_name, found, hook, context, failure);
}

void DescribeLine(const PortLineSettings& line, char* text, int size) {
  static constexpr char kParityLetters[] = {'N', 'O', 'E'};
  const char parity = line.parity < 3 ? kParityLetters[line.parity] : '?';
  std::snprintf(text, std::size_t(size), "%u 8%c%c, flow control %s", unsigned(line.baudRate), parity,
                line.stopBits == kStopTwo ? '2' : '1', line.flowFlags == kFlowHandshake ? "on" : "off");
}
