// Finds the line settings a module listens at, without any widget: tries the
// 96 combinations of baud rate, parity, stop bits and flow control in a
// sensible order, sends "AT" CR on each and stops at the first that answers
// OK. Nothing but "AT" CR is ever sent, so the module's settings stay as they
// were.
//
// Order: the module's factory line (19200, flow control on) and the
// program's default line (115200, no flow control) first, then the common
// rates, then the rest (two stop bits, then parity even and odd).
//
// A try whose line is still silent kLineTryWindowMs after "AT" CR is given
// up; one that has started to answer is heard out by the transport's wait
// (to 500 ms of silence after the last byte). So the common lines are found
// in a second or two and a silent module is given up on in about half a
// minute. The library port is closed at the end, whatever
// the outcome.
//
// The caller's thread (the window thread in the program); the waits keep
// dispatching UI messages through comwire. LineSearch::Cancel may be called
// from any thread (a Cancel button inside a wait, another thread).
#pragma once

#include <atomic>
#include <cstdint>

#include "port_state.h"

// Silence after "AT" CR before a try is given up, in comwire ticks. A module
// echoes and answers "AT" within a few tens of milliseconds even at 1200
// baud; this leaves room for a slow USB adapter.
inline constexpr uint32_t kLineTryWindowMs = 300;
// Number of line settings tried: 8 rates x 3 parities x 2 stop bits x 2 flow.
inline constexpr int kLineCandidateCount = 96;

// The candidates in the order they are tried; `portName` is left empty.
struct LineCandidates {
  PortLineSettings lines[kLineCandidateCount];
};
const LineCandidates& LineSearchOrder();

enum class LineSearchResult {
  kFound,            // *found holds the line that answered OK
  kNothingAnswered,  // every line was tried, none answered OK
  kPortError,        // the port could not be opened, or went away during a try
  kCancelled,        // LineSearch::Cancel, or the progress hook said stop
};

// Called before each try with its position (1 to kLineCandidateCount) and
// line; returning false stops the search (kCancelled). Runs on the search's
// thread.
using LineTryHook = bool (*)(void* context, int index, int total, const PortLineSettings& line);

// A search that can be stopped from outside: the window's search notice
// holds one, a test that stops a search from another thread another.
class LineSearch {
 public:
  // Searches the line of the module at `com_name` ("COM5"). On kFound,
  // *found holds the line (with the port name); on kPortError *failure, when
  // given, says why an open failed (nothing to say when the port went away
  // during a try). The port is closed on return; the caller starts the
  // search with no port of its own open. A Cancel before Run is not this
  // run's.
  LineSearchResult Run(const char* com_name, PortLineSettings* found, LineTryHook hook = nullptr,
                       void* context = nullptr, OpenFailure* failure = nullptr);
  // Stops the running search at once: the current wait ends and no further
  // line is tried. Any thread.
  void Cancel();

 private:
  std::atomic<bool> cancelled_{false};
};

// A search that only its hook stops (LineSearch::Run).
LineSearchResult FindModuleLine(const char* com_name, PortLineSettings* found,
                                LineTryHook hook = nullptr, void* context = nullptr,
                                OpenFailure* failure = nullptr);

// "19200 8N1, flow control on": the line in words, for messages.
void DescribeLine(const PortLineSettings& line, char* text, int size);
