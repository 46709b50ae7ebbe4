// Statement-shaped string work (concatenation, slices, case, trimming, assignment, release of
// temporaries) on the runtime's strings and, with the same logic, on std::string.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "process/startup.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"

namespace {

const char* const kRooms[] = {"entrance hall", "hall of mirrors", "spinning barrel",
                              "clown alley",   "air jets",        "exit stairs"};
const char* const kTyped[] = {"  go north ", "examine the mirror  ", "take pin",
                              "  help",      "drink potion   ",      "talk to the clown"};
constexpr int kKinds = 6;

// Makes an empty string variable and assigns it a copy of the literal, returning what
// string_assign returns.
StringDesc* var_of(const char* text) {
  StringDesc* v = string_new(0, false);
  return string_assign(v, string_literal_z(text));
}

void BM_RuntimeStrings(benchmark::State& state) {
  runtime_init_headless();
  StringDesc* rooms[kKinds];
  StringDesc* typed[kKinds];
  for (int i = 0; i < kKinds; ++i) {
    rooms[i] = var_of(kRooms[i]);
    typed[i] = var_of(kTyped[i]);
  }
  StringDesc* msg = string_new(0, false);
  StringDesc* word = string_new(0, false);
  StringDesc* cmd = string_new(0, false);
  StringDesc* status = string_new(0, false);
  static const char kYou[] = "  You are in the ";
  static const char kOf[] = " of the fun house.  ";
  static const char kTime[] = "Time: ";
  static const char kLeft[] = " left";
  // The temporaries' mark is taken once, after the variables exist; release_temps back to it after
  // each statement drops that statement's temporaries.
  const uint32_t mark = temp_mark();
  int i = 0;
  for (auto _ : state) {
    StringDesc* room = rooms[i];
    // msg = UCASE(LTRIM(RTRIM("  You are in the " + room + " of the fun house.  ")))
    string_assign(msg, string_upper(string_ltrim(string_rtrim(
                           string_concat(string_concat(string_literal(kYou, sizeof kYou - 1), room),
                                         string_literal(kOf, sizeof kOf - 1))))));
    release_temps(mark, 0);
    // word = MID(msg, 5, 12)
    string_assign(word, string_mid(msg, 5, 12, true));
    release_temps(mark, 0);
    // cmd = LTRIM(RTRIM(UCASE(typed)))
    string_assign(cmd, string_ltrim(string_rtrim(string_upper(typed[i]))));
    release_temps(mark, 0);
    // status = "Time: " + MID(word, 1, 5) + " left" + cmd
    string_assign(status, string_concat(string_concat(string_concat(string_literal(kTime, 6),
                                                                    string_mid(word, 1, 5, true)),
                                                      string_literal(kLeft, 5)),
                                        cmd));
    release_temps(mark, 0);
    benchmark::DoNotOptimize(status->text);
    // Cycles through the six rooms and typed lines, 0 to 5.
    i = i + 1 == kKinds ? 0 : i + 1;
  }
}

std::string upper(std::string s) {
  for (char& c : s) {
    // ASCII letters only: subtracting 32 maps 'a' (97) to 'A' (65).
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  }
  return s;
}

std::string ltrim(std::string s) {
  const size_t n = s.find_first_not_of(' ');
  // An all-space string gives npos and is erased whole; "  help" gives n = 2 and becomes "help".
  s.erase(0, n == std::string::npos ? s.size() : n);
  return s;
}

std::string rtrim(std::string s) {
  const size_t n = s.find_last_not_of(' ');
  // An all-space string is erased from 0, leaving it empty; otherwise everything after the last
  // non-space goes.
  s.erase(n == std::string::npos ? 0 : n + 1);
  return s;
}

std::string mid(const std::string& s, int start, int length) {
  // A start below 1 shortens the length by the missing characters, e.g. start 0 and length 3
  // become start 1 and length 2.
  if (start < 1) {
    length += start - 1;
    start = 1;
  }
  if (length <= 0 || size_t(start) > s.size()) return std::string();
  // substr stops at the end of s when length reaches past it.
  return s.substr(size_t(start - 1), size_t(length));
}

void BM_StdString(benchmark::State& state) {
  std::string rooms[kKinds];
  std::string typed[kKinds];
  for (int i = 0; i < kKinds; ++i) {
    rooms[i] = kRooms[i];
    typed[i] = kTyped[i];
  }
  std::string msg, word, cmd, status;
  int i = 0;
  for (auto _ : state) {
    const std::string& room = rooms[i];
    // Same statements and order as the runtime version; std::string frees its temporaries itself,
    // so nothing is released by hand.
    msg = upper(ltrim(rtrim("  You are in the " + room + " of the fun house.  ")));
    word = mid(msg, 5, 12);
    cmd = ltrim(rtrim(upper(typed[i])));
    status = "Time: " + mid(word, 1, 5) + " left" + cmd;
    benchmark::DoNotOptimize(status.data());
    i = i + 1 == kKinds ? 0 : i + 1;
  }
}

double fastest(const std::vector<double>& times) {
  // Needs at least one time; each benchmark has nine repetitions.
  return *std::min_element(times.begin(), times.end());
}

// Repeated and interleaved (see main); the fastest repetition of each is compared, since other
// work on the machine only ever makes a run slower.
BENCHMARK(BM_RuntimeStrings)
    ->Repetitions(9)
    ->DisplayAggregatesOnly()
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_StdString)->Repetitions(9)->DisplayAggregatesOnly()->ComputeStatistics("min", fastest);

// Keeps each benchmark's processor time per iteration (the machine is shared, so wall time is
// noisy) for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Only the "min" aggregate rows are kept, one per function name.
      if (run.aggregate_name == "min") {
        times[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  // Inserted at index 1, after the program name, so Initialize sees it as a flag.
  args.insert(args.begin() + 1, interleave);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // operator[] yields 0 for a benchmark that did not run, which the check below skips.
  const double ours = reporter.times["BM_RuntimeStrings"];
  const double baseline = reporter.times["BM_StdString"];
  if (ours > 0 && baseline > 0) {
    // Baseline over ours, so above 1.0 means the runtime strings were faster, e.g. 900 ns against
    // 600 ns gives 1.50.
    std::printf("std::string time / runtime strings time: %.2f (at least 1.0 wanted)\n",
                baseline / ours);
  }
  benchmark::Shutdown();
  return 0;
}
