// Throughput of AppendBcc next to zlib's crc32() over the same bytes, with the
// CRC-32 ratios printed at the end. Run: trailsum_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "trailsum.h"

namespace {

constexpr std::size_t kSmall = 64;
constexpr std::size_t kLarge = 64 * 1024;

// Body bytes that are neither zero nor ETX, so every layout sees one frame.
void fillBody(std::vector<uint8_t>& frame, std::size_t from, std::size_t to) {
  uint8_t next = 0x20;
  std::generate(frame.begin() + static_cast<std::ptrdiff_t>(from), frame.begin() + static_cast<std::ptrdiff_t>(to),
                [&next] { return next = next == 0x7E ? 0x20 : static_cast<uint8_t>(next + 1); });
}

// Type 23: STX, one byte, BE16 L, L body bytes; the CRC covers L + 3 bytes.
std::vector<uint8_t> crc32Frame(std::size_t covered) {
  const std::size_t length = covered - 3;
  std::vector<uint8_t> frame(covered + 1 + 4);
  fillBody(frame, 1, covered + 1);
  frame[0] = 0x02;
  frame[2] = static_cast<uint8_t>(length >> 8);
  frame[3] = static_cast<uint8_t>(length);
  return frame;
}

void AppendBcc23(benchmark::State& state) {
  const auto covered = static_cast<std::size_t>(state.range(0));
  std::vector<uint8_t> frame = crc32Frame(covered);
  for (auto _ : state) benchmark::DoNotOptimize(AppendBcc(frame.data(), 23));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * covered));
}

void ZlibCrc32(benchmark::State& state) {
  const auto covered = static_cast<std::size_t>(state.range(0));
  const std::vector<uint8_t> frame = crc32Frame(covered);
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, frame.data() + 1, static_cast<uInt>(covered)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * covered));
}

// A 64-byte frame of type 3 (STX, body, ETX) or 25 (STX, BE16 L, body, ETX).
void AppendBccSmall(benchmark::State& state, uint32_t type) {
  std::vector<uint8_t> frame(kSmall + 8, 0);
  fillBody(frame, 1, kSmall - 1);
  frame[0] = 0x02;
  frame[kSmall - 1] = 0x03;
  if (type == 25) {
    frame[1] = 0x00;
    frame[2] = static_cast<uint8_t>(kSmall - 4);
  }
  for (auto _ : state) {
    frame[kSmall] = 0;  // keep the text length that of the bare frame
    benchmark::DoNotOptimize(AppendBcc(frame.data(), type));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kSmall - 1)));
}

BENCHMARK(AppendBcc23)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(ZlibCrc32)->Arg(kSmall)->Arg(kLarge);
BENCHMARK_CAPTURE(AppendBccSmall, type3, 3u);
BENCHMARK_CAPTURE(AppendBccSmall, type25, 25u);

// Keeps each benchmark's bytes per second for the closing ratios; with
// --benchmark_repetitions the median stands for the benchmark.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rates;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto it = run.counters.find("bytes_per_second");
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (it == run.counters.end() || (run.run_type == Run::RT_Aggregate && !median)) continue;
      const std::string name = run.run_name.str();
      if (median || medians_.count(name) == 0) rates[name] = it->second.value;
      if (median) medians_.insert(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (std::size_t size : {kSmall, kLarge}) {
    const std::string arg = "/" + std::to_string(size);
    const double ours = reporter.rates["AppendBcc23" + arg];
    const double zlib = reporter.rates["ZlibCrc32" + arg];
    if (ours > 0 && zlib > 0) {
      std::printf("CRC-32 (AppendBcc type 23) / zlib crc32, %zu-byte frames: %.2fx (%.2f vs %.2f GB/s)\n", size,
                  ours / zlib, ours / 1e9, zlib / 1e9);
    }
  }
  return 0;
}
