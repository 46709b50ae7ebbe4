// A console reporter that keeps the best time of every benchmark function of the run, so that a
// program can print its ratios against a baseline measured in the same run.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Which time counts: processor time for computing, wall time for work that waits on the system.
  enum class Clock { cpu, real };
  explicit RatioReporter(Clock clock = Clock::cpu) : clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.function_name;
      const double t = clock_ == Clock::real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
      if (!times_.count(name) || t < times_[name]) times_[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // "what: ratio", or nothing when either benchmark did not run (a filter left it out).
  void print_ratio(const char* what, const char* name, const char* baseline) {
    if (!times_.count(name) || !times_.count(baseline)) return;
    std::printf("%s: %.2f\n", what, times_[name] / times_[baseline]);
  }
  void print_ratio(const char* what, const char* name, const char* baseline, double target) {
    if (!times_.count(name) || !times_.count(baseline)) return;
    std::printf("%s: %.2f  (target <= %.1f)\n", what, times_[name] / times_[baseline], target);
  }

 private:
  Clock clock_;
  std::map<std::string, double> times_;
};
