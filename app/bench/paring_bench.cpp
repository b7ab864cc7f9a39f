// A pairing at real speed against two virtual modules.
//
// Nearly all of it is waiting that the program must do: the 200 ms pause
// after closing the port and the transport's 500 ms of silence that ends each
// module's "ATD" reply. What is left of the wall time is the program's own
// overhead (two port opens, a close, the exchanges, the page). The pairing is
// measured next to a reference made of the same waits alone (two plain query
// exchanges and one 200 ms DelayWithMessages) in the same run.
//
// Counters:
//   wait_ms       the sequence's own waits: 200 ms + 500 ms per reply
//   overhead_pct  (wall - wait_ms) / wall, goal <= 2 %
//   vs_reference  wall / the reference's wall
//   cpu_pct       process CPU over the wall time (the modules' threads
//                 included, so an upper bound for the program), goal <= 2 %
//   ui_cpu_pct    CPU of the window thread alone
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <filesystem>

#include "at_exchange.h"
#include "bench_clock.h"
#include "bitmap_button.h"
#include "page_bench_main.h"
#include "comwire.h"
#include "comwire_dispatch.h"
#include "device_paring_dlg.h"
#include "message_box.h"
#include "qt_host_ui.h"
#include "resource.h"
#include "vatrolink_app.h"
#include "virtual_module.h"

namespace {

constexpr const char* kComNames[2] = {"COM44", "COM45"};
constexpr const char* kAddresses[2] = {"00-1A-7D-DA-71-44", "00-1A-7D-DA-71-45"};
constexpr int kReplies = 2;
constexpr uint32_t kPausesMs = 200;

// Modules at the program's default line that already hold their group's role.
vmod::Settings ModuleSettingsOf(int side) {
  vmod::Settings s = vmod::Settings::Factory();
  s.ATL = '5';
  s.ATC = '0';
  s.ATR = side == 0 ? '0' : '1';
  return s;
}

// Both modules and the page with both groups open and ready.
class Bench {
 public:
  Bench() {
    bool started = true;
    for (int side : {0, 1}) {
      vmod::Options options;
      options.com_name = kComNames[side];
      options.address = kAddresses[side];
      options.initial = ModuleSettingsOf(side);
      started = modules_[side].Start(options) && started;
    }
    session_ = Session{};
    page_.FillBothPortLists();
    page_.show();
    for (int side : {0, 1}) {
      auto* com = page_.ItemAs<QComboBox>(side == 0 ? res::IDC_COM_LIST : res::IDC_SLAVE_COM_LIST);
      com->setCurrentIndex(com->findText(kComNames[side]));
      emit com->activated(com->currentIndex());
    }
    page_.ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN)->click();
    page_.ItemAs<dlg::BitmapButton>(res::IDC_SLAVE_PORT_OPEN)->click();
    ok_ = started && page_.MasterReady == 1 && page_.SlaveReady == 1 && boxes_.Boxes().empty();
  }
  ~Bench() {
    gComClose();
    session_.PortOpenFlag = 0;
    session_.SecondPortOpenFlag = 0;
  }
  bool Ok() const { return ok_; }
  void Clear() { boxes_.Clear(); }
  bool Succeeded() const { return boxes_.Texts() == std::vector<QString>{"Paring Success"}; }
  void Pair() { page_.ItemAs<dlg::BitmapButton>(res::IDC_PARING)->click(); }

 private:
  dlg::MessageRecorder boxes_;
  vmod::VirtualModule modules_[2];
  Session session_;
  CDeviceParingDlg page_{session_, nullptr};
  bool ok_ = false;
};

double g_reference_ms = 0;

template <class Run>
void Measure(benchmark::State& state, Run run, bool is_reference) {
  Bench bench;
  if (!bench.Ok()) {
    state.SkipWithError("the modules did not open");
    return;
  }
  double wall = 0, cpu = 0, ui_cpu = 0;
  for (auto _ : state) {
    bench.Clear();
    const double w = bench_clock::Now(), c = bench_clock::ProcessCpu(), u = bench_clock::ThreadCpu();
    run(bench);
    wall += bench_clock::Now() - w;
    cpu += bench_clock::ProcessCpu() - c;
    ui_cpu += bench_clock::ThreadCpu() - u;
    if (!bench.Succeeded()) {
      state.SkipWithError("the pairing failed");
      return;
    }
  }
  const double n = double(state.iterations());
  const double wall_ms = wall * 1000 / n;
  const double wait_ms = kPausesMs + 500.0 * kReplies;
  state.counters["wall_ms"] = wall_ms;
  state.counters["wait_ms"] = wait_ms;
  state.counters["overhead_ms"] = wall_ms - wait_ms;
  state.counters["overhead_pct"] = 100 * (wall_ms - wait_ms) / wall_ms;
  state.counters["cpu_pct"] = 100 * cpu / wall;
  state.counters["ui_cpu_pct"] = 100 * ui_cpu / wall;
  if (is_reference) {
    g_reference_ms = wall_ms;
  } else if (g_reference_ms > 0) {
    state.counters["vs_reference"] = wall_ms / g_reference_ms;
  }
}

// The same waits with nothing else: the pause, then queries the slave module
// (which holds the port) answers at once.
void ParingReference(benchmark::State& state) {
  Measure(
      state,
      [](Bench&) {
        DelayWithMessages(kPausesMs);
        AtBuffers at{};
        for (int i = 0; i < kReplies; ++i) SendAtCommand(at, "ATE", "?");
        ShowMessageBox("Paring Success");
      },
      true);
}
void Paring(benchmark::State& state) {
  Measure(state, [](Bench& b) { b.Pair(); }, false);
}

BENCHMARK(ParingReference)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Paring)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A port map and a DevInfo.cfg of the run's own.
  return RunPageBenchmarks(argc, argv, "vatro-paring-bench");
}
