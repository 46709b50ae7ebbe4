// Printing a million short lines to the console with standard output a file, against fwrite of
// the same bytes to a file, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "console/console.h"
#include "console/console_terminal.h"
#include "errors/errors.h"
#include "process/startup.h"
#include "screen/image_handles.h"
#include "screen/screen_init.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

namespace {

constexpr size_t kLines = 1'000'000;
constexpr size_t kDistinct = 1000;

struct Fixture {
  std::string dir;
  std::vector<std::string> lines;  // with their line end, for fwrite
  std::vector<StringDesc*> texts;  // without it, for print
  Fixture() {
    char pattern[] = "/tmp/console-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    runtime_init_headless();
    screen_init();
    for (size_t k = 0; k < kDistinct; ++k) {
      const std::string text = "line " + std::to_string(k) + " of the report";
      lines.push_back(text + "\n");
      texts.push_back(string_new(uint32_t(text.size()), false));
      std::memcpy(texts.back()->text, text.data(), text.size());
    }
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// print "text" as a statement does it: the fit check, the text, the line end.
void BM_ConsolePrint(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string file = f.dir + "/console.txt";
  for (auto _ : state) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    terminal_fds_set_for_test(fd, -1);
    dest_set(console_handle());
    for (size_t k = 0; k < kLines; ++k) {
      StringDesc* text = f.texts[k % kDistinct];
      print_fit_check(text);
      print_string(text, 0);
      print_string(empty_string, 1);
    }
    console_flush();
    close(fd);
    terminal_fds_set_for_test(-1, -1);
  }
  if (error_is_pending()) state.SkipWithError("an error was raised");
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}
BENCHMARK(BM_ConsolePrint)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_Fwrite(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string file = f.dir + "/fwrite.txt";
  for (auto _ : state) {
    FILE* out = std::fopen(file.c_str(), "wb");
    for (size_t k = 0; k < kLines; ++k) {
      const std::string& line = f.lines[k % kDistinct];
      std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
  }
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}
BENCHMARK(BM_Fwrite)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Wall time: the work waits on the system.
  RatioReporter reporter(RatioReporter::Clock::real);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.print_ratio("console print / fwrite time", "BM_ConsolePrint", "BM_Fwrite", 3.0);
  benchmark::Shutdown();
  return 0;
}
