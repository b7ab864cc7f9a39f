// Decoding the skin, as the program does at start-up, against the same
// pictures written by Qt's own PNG writer with its default settings.
// Run: skin_bench; the ratio is printed at the end (below 1: ours is faster).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QImageWriter>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<QString> SkinNames() {
  std::vector<QString> names;
  QDirIterator it(QStringLiteral(":/skin"));
  while (it.hasNext()) names.push_back(it.next());
  return names;
}

void DecodeSkin(benchmark::State& state) {
  const std::vector<QString> names = SkinNames();
  for (auto _ : state)
    for (const QString& name : names) {
      QImage img(name);
      benchmark::DoNotOptimize(img.constBits());
    }
  state.counters["pictures"] = static_cast<double>(names.size());
}

void DecodeQtDefaultPng(benchmark::State& state) {
  std::vector<QByteArray> files;
  for (const QString& name : SkinNames()) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(QImage(name));
    files.push_back(buffer.data());
  }
  for (auto _ : state)
    for (const QByteArray& file : files) {
      QImage img = QImage::fromData(file, "PNG");
      benchmark::DoNotOptimize(img.constBits());
    }
}

BENCHMARK(DecodeSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeQtDefaultPng)->Unit(benchmark::kMillisecond);

// Keeps each run's CPU and real time for the closing ratios.
class TimeReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::pair<double, double>> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      times[run.benchmark_name()] = {run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto [oursCpu, oursReal] = reporter.times["DecodeSkin"];
  const auto [qtCpu, qtReal] = reporter.times["DecodeQtDefaultPng"];
  if (oursCpu > 0 && qtCpu > 0 && oursReal > 0 && qtReal > 0)
    std::printf(
        "skin decode / Qt default PNG decode, all pictures: CPU %.2fx (%.2f vs %.2f ms), "
        "real %.2fx (%.2f vs %.2f ms)\n",
        oursCpu / qtCpu, oursCpu, qtCpu, oursReal / qtReal, oursReal, qtReal);
  return 0;
}
