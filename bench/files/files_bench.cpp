// Reading a 64 MB text file of lines with the runtime's line input against std::getline on a
// std::ifstream, printing the same lines to a file against a std::ofstream, and printing a
// million short lines against a std::ofstream, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "errors/errors.h"
#include "files/file_statements.h"
#include "files/file_text.h"
#include "process/startup.h"
#include "strings/string_store.h"

namespace {

// 64 MiB, or 67,108,864 bytes. make_lines stops at the first line that brings its running count to
// this size or past it, so the file is at least this long and overshoots by less than one line.
constexpr size_t kFileBytes = size_t(64) << 20;

// Lines of 70 to 100 bytes, CR LF ended, as print writes them.
std::vector<std::string> make_lines() {
  std::vector<std::string> lines;
  size_t total = 0;
  // Line i carries a run of 60 + i % 30 x's, so the run length cycles from 60 to 89 bytes every 30
  // lines.
  for (size_t i = 0; total < kFileBytes; ++i) {
    lines.push_back("line " + std::to_string(i) + " " + std::string(60 + i % 30, 'x'));
    // The 2 counts the CR LF that the fixture writes after each line, since the stored strings
    // hold no line end.
    total += lines.back().size() + 2;
  }
  return lines;
}

// Built once through fixture() and shared by every benchmark here; its destructor removes the
// whole temporary directory when the program exits.
struct Fixture {
  std::string dir;
  std::string text_file;
  std::vector<std::string> lines;
  Fixture() {
    char pattern[] = "/tmp/files-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    text_file = dir + "/lines.txt";
    lines = make_lines();
    // Opened in binary so the "\r\n" written below reaches the file byte for byte.
    std::ofstream out(text_file, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    runtime_init_headless();
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

// The static is built on the first call, which each benchmark makes before its timed loop, so
// writing the 64 MiB file is never part of a measurement.
Fixture& fixture() {
  static Fixture f;
  return f;
}

StringDesc* name_of(const std::string& text) {
  return string_literal(text.data(), uint32_t(text.size()));
}

void BM_LineInput(benchmark::State& state) {
  Fixture& f = fixture();
  // One string is passed to every file_line_input call, which fills it with the next line.
  StringDesc* line = string_new(0, false);
  const uint32_t mark = temp_mark();
  size_t bytes = 0;
  for (auto _ : state) {
    file_open(name_of(f.text_file), kOpenInput, 0, 0, 1, 0, false);
    release_temps(mark, 0);
    // Reset on each pass so the counter reports the bytes of a single read of the file.
    bytes = 0;
    while (!file_eof(1)) {
      file_line_input(1, line);
      release_temps(mark, 0);
      // This counts the text without its line end, which is what BM_Getline counts after taking
      // off the CR, so the two lines_bytes counters can be compared.
      bytes += size_t(line->length);
    }
    file_close(1, 1);
  }
  if (error_is_pending()) state.SkipWithError("an error was raised");
  state.counters["lines_bytes"] = double(bytes);
}
BENCHMARK(BM_LineInput)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_Getline(benchmark::State& state) {
  Fixture& f = fixture();
  size_t bytes = 0;
  for (auto _ : state) {
    std::ifstream in(f.text_file);
    std::string line;
    // std::getline splits only at LF, so each line keeps its trailing CR; hence the size - 1.
    bytes = 0;
    while (std::getline(in, line)) bytes += line.size() - 1;  // less the CR
  }
  state.counters["lines_bytes"] = double(bytes);
}
BENCHMARK(BM_Getline)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_PrintLines(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<StringDesc*> texts;
  // Only the first 1000 lines become runtime strings, and the loop below cycles through them by k
  // % 1000, which needs the file to have at least 1000 lines.
  for (size_t k = 0; k < 1000; ++k) {
    texts.push_back(string_new(uint32_t(f.lines[k].size()), false));
    std::memcpy(texts.back()->text, f.lines[k].data(), f.lines[k].size());
  }
  const std::string out_file = f.dir + "/printed.txt";
  const uint32_t mark = temp_mark();
  for (auto _ : state) {
    file_open(name_of(out_file), kOpenOutput, 0, 0, 2, 0, false);
    release_temps(mark, 0);
    // One print per line of the input file, so the output has the same line count as lines.txt but
    // repeats the first 1000 texts.
    for (size_t k = 0; k < f.lines.size(); ++k) file_print(2, texts[k % 1000], false, false, true);
    file_close(2, 1);
  }
  if (error_is_pending()) state.SkipWithError("an error was raised");
}
BENCHMARK(BM_PrintLines)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_OfstreamLines(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string out_file = f.dir + "/streamed.txt";
  for (auto _ : state) {
    // Binary mode with trunc, so each pass starts from an empty file and "\r\n" is not translated.
    // The stream is closed at the end of each pass, inside the timed loop.
    std::ofstream out(out_file, std::ios::binary | std::ios::trunc);
    for (size_t k = 0; k < f.lines.size(); ++k) out << f.lines[k % 1000] << "\r\n";
  }
}
BENCHMARK(BM_OfstreamLines)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// A million short lines, as a program logs: the cost of each print statement itself.
constexpr size_t kShortLines = 1'000'000;
constexpr size_t kShortKinds = 1000;

// "step 0" to "step 999", 6 to 8 bytes each before the line end.
std::vector<std::string> short_lines() {
  std::vector<std::string> lines;
  for (size_t k = 0; k < kShortKinds; ++k) lines.push_back("step " + std::to_string(k));
  return lines;
}

// Unlike BM_PrintLines, this calls release_temps after every print, so any temporaries are dropped
// within the timed loop too.
void BM_PrintShortLines(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<StringDesc*> texts;
  for (const std::string& line : short_lines()) {
    texts.push_back(string_new(uint32_t(line.size()), false));
    std::memcpy(texts.back()->text, line.data(), line.size());
  }
  const std::string out_file = f.dir + "/short.txt";
  const uint32_t mark = temp_mark();
  for (auto _ : state) {
    file_open(name_of(out_file), kOpenOutput, 0, 0, 3, 0, false);
    release_temps(mark, 0);
    for (size_t k = 0; k < kShortLines; ++k) {
      file_print(3, texts[k % kShortKinds], false, false, true);
      release_temps(mark, 0);
    }
    file_close(3, 1);
  }
  if (error_is_pending()) state.SkipWithError("an error was raised");
  // The 1000 strings are freed after timing, once no print can still use them.
  for (StringDesc* text : texts) string_free(text);
}
BENCHMARK(BM_PrintShortLines)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_OfstreamShortLines(benchmark::State& state) {
  Fixture& f = fixture();
  const std::vector<std::string> lines = short_lines();
  const std::string out_file = f.dir + "/short-streamed.txt";
  for (auto _ : state) {
    std::ofstream out(out_file, std::ios::binary | std::ios::trunc);
    for (size_t k = 0; k < kShortLines; ++k) out << lines[k % kShortKinds] << "\r\n";
  }
}
BENCHMARK(BM_OfstreamShortLines)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Wall time: the work waits on the system.
  RatioReporter reporter(RatioReporter::Clock::real);
  // Every benchmark runs before any ratio is printed, since print_ratio reads the times the
  // reporter has collected.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.print_ratio("line input / getline time", "BM_LineInput", "BM_Getline");
  reporter.print_ratio("print / ofstream time", "BM_PrintLines", "BM_OfstreamLines");
  reporter.print_ratio("short lines: print / ofstream time", "BM_PrintShortLines",
                       "BM_OfstreamShortLines", 3.0);
  benchmark::Shutdown();
  return 0;
}
