// Save Setting and Factory Reset at real speed against the virtual module.
//
// Nearly all of both sequences is waiting that the program must do: the fixed
// pauses between steps and the transport's 500 ms of silence that ends every
// reply. What is left of the wall time is the program's own overhead. Each
// sequence is measured next to a reference made of the same waits alone (the
// same number of plain query exchanges, one DelayWithMessages of the summed
// pauses) in the same run.
//
// Counters per sequence:
//   wait_ms       the sequences' own waits: pauses + 500 ms per reply
//   overhead_pct  (wall - wait_ms) / wall, goal <= 2 %
//   vs_reference  wall / the reference's wall
//   cpu_pct       process CPU over the wall time (the virtual module's thread
//                 included, so an upper bound for the program), goal <= 2 %
//   ui_cpu_pct    CPU of the window thread alone
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>

#include "at_exchange.h"
#include "bench_clock.h"
#include "bitmap_button.h"
#include "page_bench_main.h"
#include "comwire.h"
#include "comwire_dispatch.h"
#include "device_set_dlg.h"
#include "message_box.h"
#include "module_settings.h"
#include "qt_host_ui.h"
#include "resource.h"
#include "vatrolink_app.h"
#include "virtual_module.h"

namespace {

constexpr char kComName[] = "COM43";

// A slave module at the program's default line: Save Setting with nothing
// changed sends 14 commands; Factory Reset sends 6.
vmod::Settings StartSettings() {
  vmod::Settings s = vmod::Settings::Factory();
  s.ATL = '5';
  s.ATC = '0';
  return s;
}

struct Sequence {
  int replies;          // each ends with 500 ms of silence
  uint32_t pauses_ms;   // DelayWithMessages, reopens' 200 ms included
};
// Save: 500 + 200 + 500 around the reopen after ATL, 200 after ATM and ATK,
// 3000 + 200 after ATC.
constexpr Sequence kSave = {14, 500 + 200 + 500 + 200 + 200 + 3000 + 200};
// Factory Reset: 3000 after ATZ, 200 + 500 for the first reopen, 500 + 200 +
// 500 around the second, 4000 after ATR.
constexpr Sequence kFactoryReset = {6, 3000 + 200 + 500 + 500 + 200 + 500 + 4000};

using bench_clock::Now;
using bench_clock::ProcessCpu;
using bench_clock::ThreadCpu;

// The module and the page, open and read, fresh for every iteration.
class Bench {
 public:
  Bench() {
    vmod::Options options;
    options.com_name = kComName;
    options.initial = StartSettings();
    ok_ = module_.Start(options);
    page_.FillPortList();
    page_.show();
  }
  ~Bench() {
    gComClose();
    session_.PortOpenFlag = 0;
  }
  bool Ok() const { return ok_; }

  // Back to the start settings with the port open at them and the page read.
  bool Reset() {
    if (session_.PortOpenFlag != 0) page_.ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
    module_.SetSettings(StartSettings());
    session_ = Session{};
    page_.hide();
    page_.show();
    auto* com = page_.ItemAs<QComboBox>(res::IDC_COM_LIST);
    com->setCurrentIndex(com->findText(kComName));
    emit com->activated(com->currentIndex());
    boxes_.Clear();
    page_.ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
    return session_.PortOpenFlag == 1 && boxes_.Boxes().empty();
  }
  bool Succeeded() const { return boxes_.Texts() == std::vector<QString>{" Success "}; }
  CDeviceSetDlg& Page() { return page_; }

 private:
  dlg::MessageRecorder boxes_;
  vmod::VirtualModule module_;
  Session session_;
  CDeviceSetDlg page_{session_, nullptr};
  bool ok_ = false;
};

struct Totals {
  double wall = 0, cpu = 0, ui_cpu = 0;
};

// Wall time per run of each sequence's reference, for the ratio of the
// sequence measured after it.
double g_reference_ms[2] = {};

template <class Run>
void Measure(benchmark::State& state, const Sequence& seq, Run run, double& reference_ms,
             bool is_reference) {
  Bench bench;
  if (!bench.Ok()) {
    state.SkipWithError("virtual module did not start");
    return;
  }
  Totals totals;
  for (auto _ : state) {
    state.PauseTiming();
    if (!bench.Reset()) {
      state.SkipWithError("Port Open failed");
      return;
    }
    state.ResumeTiming();
    const double wall = Now(), cpu = ProcessCpu(), ui = ThreadCpu();
    run(bench);
    totals.wall += Now() - wall;
    totals.cpu += ProcessCpu() - cpu;
    totals.ui_cpu += ThreadCpu() - ui;
    state.PauseTiming();
    if (!bench.Succeeded()) {
      state.SkipWithError("the sequence failed");
      return;
    }
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  const double wall_ms = totals.wall * 1000 / n;
  const double wait_ms = seq.pauses_ms + 500.0 * seq.replies;
  state.counters["wall_ms"] = wall_ms;
  state.counters["wait_ms"] = wait_ms;
  state.counters["overhead_ms"] = wall_ms - wait_ms;
  state.counters["overhead_pct"] = 100 * (wall_ms - wait_ms) / wall_ms;
  state.counters["cpu_pct"] = 100 * totals.cpu / totals.wall;
  state.counters["ui_cpu_pct"] = 100 * totals.ui_cpu / totals.wall;
  if (is_reference) {
    reference_ms = wall_ms;
  } else if (reference_ms > 0) {
    state.counters["vs_reference"] = wall_ms / reference_ms;
  }
}

// The reference: the same waits with nothing else (queries the module
// answers at once, then one delay for all the pauses).
void Reference(Bench&, const Sequence& seq) {
  AtBuffers at{};
  for (int i = 0; i < seq.replies; ++i) SendAtCommand(at, "ATE", "?");
  DelayWithMessages(seq.pauses_ms);
}

// The reference of `seq`; its wall time goes to g_reference_ms[slot].
void RunReference(benchmark::State& state, const Sequence& seq, int slot) {
  Measure(
      state, seq,
      [&seq](Bench& b) {
        Reference(b, seq);
        ShowMessageBox(" Success ");
      },
      g_reference_ms[slot], true);
}
// The sequence behind `button`, compared with reference `slot`.
void RunSequence(benchmark::State& state, const Sequence& seq, int slot,
                 int button) {
  Measure(state, seq, [button](Bench& b) { b.Page().ItemAs<dlg::BitmapButton>(button)->click(); },
          g_reference_ms[slot], false);
}

BENCHMARK_CAPTURE(RunReference, SaveSettingReference, kSave, 0)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(RunSequence, SaveSetting, kSave, 0, res::IDC_SAVE_SETTING)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(RunReference, FactoryResetReference, kFactoryReset, 1)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(RunSequence, FactoryReset, kFactoryReset, 1, res::IDC_FACTORY_RESET)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A port map and a DevInfo.cfg of the run's own.
  return RunPageBenchmarks(argc, argv, "vatro-seq-bench");
}
