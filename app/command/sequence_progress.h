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

// Where a session's sequence stands; kept with the session's AT buffers
// (AtBuffers::Progress), since every command goes through them.
struct SequenceProgress {
  SequenceStepHook hook = nullptr;
  void* context = nullptr;
  int total = 0;  // 0 outside a SequenceSteps
  int step = 0;
};

// Where the reports go; nullptr stops them.
inline void SetSequenceStepHook(SequenceProgress& progress, SequenceStepHook hook, void* context) {
  progress.hook = hook;
  progress.context = context;
}

// One run of a sequence of `total` command steps (reported as step 0).
class SequenceSteps {
 public:
  SequenceSteps(SequenceProgress& progress, int total) : progress_(progress) {
    progress_.total = total;
    progress_.step = 0;
    if (progress_.hook != nullptr) progress_.hook(progress_.context, 0, total, "");
  }
  ~SequenceSteps() { progress_.total = 0; }
  SequenceSteps(const SequenceSteps&) = delete;
  SequenceSteps& operator=(const SequenceSteps&) = delete;

 private:
  SequenceProgress& progress_;
};

// Called by the command step before it sends `command`; outside a
// SequenceSteps (the read after Port Open) it reports nothing.
inline void ReportSequenceStep(SequenceProgress& progress, const char* command) {
  if (progress.total == 0) return;
  ++progress.step;
  if (progress.hook != nullptr) progress.hook(progress.context, progress.step, progress.total, command);
}
