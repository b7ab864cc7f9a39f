// Progress of Save Setting and Factory Reset, without any widget.
//
// A sequence counts its command steps while a SequenceSteps lives; the one
// exchange every sequence goes through (Exchange, module_steps.h) reports each
// command just before it is sent. The settings page points the hook at its
// wait notice while a sequence runs; with no hook set (tests that drive the
// steps without a window) nothing is reported and nothing is counted.
//
// A report costs one indirect call: no allocation, no waiting, so the
// sequences keep the pace of their pauses. Window thread only.
#pragma once

// Receives the reports. `step` 0 announces a sequence of `total` commands
// (`command` is then ""); steps 1 to `total` come before each command, with
// the command's key ("ATN").
using SequenceStepHook = void (*)(void* context, int step, int total, const char* command);

namespace seqprogress {
struct State {
  SequenceStepHook hook = nullptr;
  void* context = nullptr;
  int total = 0;  // 0 outside a SequenceSteps
  int step = 0;
};
inline State g_state;
}  // namespace seqprogress

// Where the reports go; nullptr stops them.
inline void SetSequenceStepHook(SequenceStepHook hook, void* context) {
  seqprogress::g_state.hook = hook;
  seqprogress::g_state.context = context;
}

// One run of a sequence of `total` command steps (reported as step 0).
class SequenceSteps {
 public:
  explicit SequenceSteps(int total) {
    seqprogress::State& s = seqprogress::g_state;
    s.total = total;
    s.step = 0;
    if (s.hook != nullptr) s.hook(s.context, 0, total, "");
  }
  ~SequenceSteps() { seqprogress::g_state.total = 0; }
  SequenceSteps(const SequenceSteps&) = delete;
  SequenceSteps& operator=(const SequenceSteps&) = delete;
};

// Called by the command step before it sends `command`; outside a
// SequenceSteps (the read after Port Open) it reports nothing.
inline void ReportSequenceStep(const char* command) {
  seqprogress::State& s = seqprogress::g_state;
  if (s.total == 0) return;
  ++s.step;
  if (s.hook != nullptr) s.hook(s.context, s.step, s.total, command);
}
