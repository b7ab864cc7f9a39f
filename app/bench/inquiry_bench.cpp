// The Device Connection page's inquiry at real speed against the virtual
// module, each figure printed beside its reference from the same run:
//
//   silent inquiry   CPU of the process (module thread included) and of the
//                    window thread over an inquiry the module never answers,
//                    which runs the whole 60500 ms limit; goal <= 1 % of one
//                    core.
//   cancel latency   from the Cancel Search click to "AT" CR at the module,
//                    median and worst of 20; goal <= 50 ms (a cancel checked only
//                    between the search's 2000 ms waits could take that long).
//   responsiveness   lateness of a 10 ms timer while an inquiry lists three
//                    devices, p99 against the same timer in a bare event loop;
//                    goal p99 <= 20 ms.
//
// Run: build/main/bin/inquiry_bench (offscreen; about 100 s).
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bitmap_button.h"
#include "comwire.h"
#include "comwire_dispatch.h"
#include "connect_steps.h"
#include "device_connect_dlg.h"
#include "message_box.h"
#include "module_settings.h"
#include "qt_host_ui.h"
#include "resource.h"
#include "vatrolink_app.h"
#include "virtual_module.h"

namespace {

constexpr char kComName[] = "COM44";

double Seconds(const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) * 1e-9; }
double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return Seconds(t);
}
double ProcessCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

vmod::Settings MasterModule() {
  vmod::Settings s = vmod::Settings::Factory();
  s.ATL = '5';
  s.ATC = '0';
  s.ATR = '0';
  s.ATO = '1';
  return s;
}

// A module and the page with its port open.
class Bench {
 public:
  explicit Bench(const vmod::Options& extra) {
    vmod::Options options = extra;
    options.com_name = kComName;
    options.initial = MasterModule();
    ok_ = module_.Start(options);
    page_.FillPortList();
    page_.show();
    auto* com = page_.ItemAs<QComboBox>(res::IDC_CONNECT_COM_LIST);
    com->setCurrentIndex(com->findText(kComName));
    emit com->activated(com->currentIndex());
    Click(res::IDC_PORT_OPEN);
    ok_ = ok_ && session_.PortOpenFlag == 1;
    boxes_.Clear();
  }
  ~Bench() {
    gComClose();
    session_.PortOpenFlag = 0;
  }
  bool Ok() const { return ok_; }
  void Click(int id) { page_.ItemAs<dlg::BitmapButton>(id)->click(); }
  vmod::VirtualModule& Module() { return module_; }
  dlg::MessageRecorder& Boxes() { return boxes_; }

 private:
  dlg::MessageRecorder boxes_;
  vmod::VirtualModule module_;
  Session session_;
  CDeviceConnectDlg page_{session_, nullptr};
  bool ok_ = false;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size())))];
}

void SilentInquiry() {
  Bench bench({});
  if (!bench.Ok()) return void(std::printf("silent inquiry: the module did not start\n"));
  bench.Module().ScriptFault("ATF?", {vmod::FaultKind::kNoAnswer});
  QElapsedTimer wall;
  wall.start();
  const double cpu = ProcessCpu(), ui = ThreadCpu();
  bench.Click(res::IDC_SEARCH_DEVICES);
  const double ms = double(wall.elapsed());
  const double cpu_pct = 100 * (ProcessCpu() - cpu) * 1000 / ms;
  const double ui_pct = 100 * (ThreadCpu() - ui) * 1000 / ms;
  std::printf("silent inquiry: %.0f ms (limit %u ms); CPU process %.3f %%, window thread %.3f %% of one core "
              "(goal <= 1 %%)\n",
              ms, kInquiryLimitMs, cpu_pct, ui_pct);
}

void CancelLatency() {
  vmod::Options options;
  options.inquiry_first_ms = 100000;  // the module lists nothing before the cancel
  Bench bench(options);
  if (!bench.Ok()) return void(std::printf("cancel latency: the module did not start\n"));
  std::vector<double> latencies;
  for (int i = 0; i < 20; ++i) {
    bench.Module().ClearTranscript();
    uint32_t clicked = 0;
    // Clicks at varied moments inside the inquiry's wait.
    QTimer::singleShot(150 + 37 * i, [&] {
      clicked = gComTick();
      bench.Click(res::IDC_CANCEL_SEARCH);
    });
    bench.Click(res::IDC_SEARCH_DEVICES);
    for (const vmod::CommandRecord& c : bench.Module().GetTranscript().commands) {
      if (c.line == "AT") latencies.push_back(double(c.tick - clicked));
    }
    bench.Boxes().Clear();
  }
  std::printf("cancel latency: click to \"AT\" CR, %zu runs: median %.0f ms, worst %.0f ms "
              "(goal <= 50 ms; a cancel checked between waits could take 2000 ms)\n",
              latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 1.0));
}

// Lateness of a 10 ms timer while `run` runs the event loop.
template <class Run>
std::vector<double> TimerLateness(Run run) {
  std::vector<double> late;
  QElapsedTimer clock;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(10);
  qint64 due = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    late.push_back(double(now - due) / 1e6);
    due = now + 10'000'000;
  });
  clock.start();
  due = 10'000'000;
  timer.start();
  run();
  timer.stop();
  return late;
}

void Responsiveness() {
  Bench bench({});
  if (!bench.Ok()) return void(std::printf("responsiveness: the module did not start\n"));
  QElapsedTimer wall;
  wall.start();
  const std::vector<double> during = TimerLateness([&] { bench.Click(res::IDC_SEARCH_DEVICES); });
  const qint64 ms = wall.elapsed();
  const std::vector<double> bare = TimerLateness([ms] {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  });
  std::printf("responsiveness: 10 ms timer during a %lld ms inquiry, %zu ticks: p50 %.2f ms, p99 %.2f ms, "
              "worst %.2f ms late; bare event loop p99 %.2f ms (goal p99 <= 20 ms)\n",
              static_cast<long long>(ms), during.size(), Percentile(during, 0.5), Percentile(during, 0.99),
              Percentile(during, 1.0), Percentile(bare, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vatro-inquiry-bench-XXXXXX"));
  if (!home.isValid()) return 2;
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
  QApplication app(argc, argv);
  InitVatrolinkApp();
  InstallComwireDispatch();
  QtHostUi host_ui;
  SetHostUi(&host_ui);
  CancelLatency();
  SilentInquiry();
  Responsiveness();
  SetHostUi(nullptr);
  RemoveComwireDispatch();
  return 0;
}
