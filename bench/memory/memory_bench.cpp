// A 64 MiB copy between memory blocks against memcpy of the same bytes, and a million cv_f64
// of 8-byte strings against decoding the same strings with memcpy, in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "memory/mem_blocks.h"
#include "numbers/binary_numbers.h"
#include "process/startup.h"
#include "strings/string_store.h"

namespace {

// 64 << 20 is 67,108,864 bytes, the size of each block and of each std::vector in the memcpy
// baseline.
constexpr int64_t kCopyBytes = int64_t(64) << 20;
constexpr size_t kStrings = 1'000'000;

struct Blocks {
  MemBlock source = mem_new(kCopyBytes);
  MemBlock destination = mem_new(kCopyBytes);
  // Both blocks are already made when this body runs; filling the source with 1 and the
  // destination with 2 matches the values the baseline's vectors are built with.
  Blocks() {
    // Touch every page first, as the baseline's buffers are.
    mem_fill_byte(source, 0, kCopyBytes, 1);
    mem_fill_byte(destination, 0, kCopyBytes, 2);
  }
};

void BM_MemBlockCopy(benchmark::State& state) {
  // Static, so the two blocks are made and filled once, on the first call, before the timed loop;
  // later repetitions reuse them.
  static Blocks blocks;
  for (auto _ : state) {
    mem_copy(blocks.source, 0, kCopyBytes, blocks.destination, 0);
    // Makes the compiler treat memory as read and written here, so the copy cannot be dropped as
    // unused.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemBlockCopy)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Memcpy(benchmark::State& state) {
  // Building the vectors writes every byte, which touches their pages as the Blocks constructor
  // does.
  static std::vector<uint8_t> source(kCopyBytes, 1), destination(kCopyBytes, 2);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), size_t(kCopyBytes));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->Repetitions(5);

// A million 8-byte strings as the program would hold them: descriptors over scattered texts.
struct Strings {
  // Each string gets a 16-byte slot but uses only its first 8 bytes, so consecutive texts lie 16
  // bytes apart rather than packed.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kStrings * 16);
  std::vector<StringDesc> descs = std::vector<StringDesc>(kStrings);
  Strings() {
    for (size_t i = 0; i < kStrings; ++i) {
      // The bytes of a double are stored raw as the text, e.g. i = 3 gives 1.5.
      const double v = double(i) * 0.5;
      std::memcpy(&bytes[i * 16], &v, 8);
      descs[i].text = &bytes[i * 16];
      descs[i].length = 8;
    }
  }
};
Strings& strings() {
  // Built on the first call from either decode benchmark, before its timed loop, so the two
  // benchmarks decode the same million strings.
  static Strings s;
  return s;
}

void BM_CvF64(benchmark::State& state) {
  const Strings& s = strings();
  for (auto _ : state) {
    double sum = 0;
    // Summing every result and passing the sum to DoNotOptimize keeps the decoding loop from being
    // dropped.
    for (const StringDesc& d : s.descs) sum += cv_f64(&d);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CvF64)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_MemcpyDecode(benchmark::State& state) {
  const Strings& s = strings();
  for (auto _ : state) {
    double sum = 0;
    for (const StringDesc& d : s.descs) {
      double v;
      // Every string here has length 8, so the fallback to 0 is never taken.
      if (d.length >= 8)
        std::memcpy(&v, d.text, 8);
      else
        v = 0;
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MemcpyDecode)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  runtime_init_headless();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratio is of the best per-iteration processor times of the two functions; a target of 1.2
  // allows the block copy to be 20% slower, e.g. 6.0 ms against 5.0 ms.
  reporter.print_ratio("memory block copy / memcpy time", "BM_MemBlockCopy", "BM_Memcpy", 1.2);
  reporter.print_ratio("cv_f64 / memcpy decoding time", "BM_CvF64", "BM_MemcpyDecode", 2.0);
  benchmark::Shutdown();
  return 0;
}
