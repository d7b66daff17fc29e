// A console reporter that also keeps each benchmark's fastest run, so a
// program can print its measurements as ratios to a baseline of the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto [it, added] = best_.try_emplace(run.run_name.function_name, run.GetAdjustedRealTime());
      if (!added) it->second = std::min(it->second, run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints name / baseline; with a target above 0, also whether it is met.
  // Both benchmarks must report in the same time unit.
  void printRatio(const std::string& name, const std::string& baseline, double target = 0) const {
    const auto ours = best_.find(name);
    const auto base = best_.find(baseline);
    if (ours == best_.end() || base == best_.end()) return;
    const double ratio = ours->second / base->second;
    if (target > 0) {
      std::printf("%s / %s (fastest runs): %.3fx (target <= %.2f): %s\n", name.c_str(),
                  baseline.c_str(), ratio, target, ratio <= target ? "met" : "MISSED");
    } else {
      std::printf("%s / %s (fastest runs): %.3fx\n", name.c_str(), baseline.c_str(), ratio);
    }
  }

 private:
  std::map<std::string, double> best_;
};
