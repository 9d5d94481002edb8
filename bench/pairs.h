// Timing an operation against a baseline on the same machine in the same
// run: the two are measured alternately, round after round, so that a
// noisy machine slows both alike, and each is summed up by its median.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

using Body = std::function<void(benchmark::State&)>;

// An operation of the editors and what the machine needs at least for the
// same work (reading the same bytes, filling the same canvas, ...).
struct Pair {
  std::string name;
  Body measure;
  Body baseline;
};

struct RoundSettings {
  int rounds = 11;
  // One iteration per run: only shows that every benchmark runs.
  bool smoke = false;
};

// Takes --smoke, --rounds=N and whatever `ownFlag` accepts out of argv,
// leaving Google Benchmark's flags in `arguments` (argv[0] first, null at
// the end, `argc` their count), where a run lasts 0.05 s unless told.
RoundSettings TakeRoundFlags(int& argc, char** argv, std::vector<char*>& arguments,
                             const std::function<bool(const char* flag)>& ownFlag = {});

// Registers each pair as `rounds` runs of the operation and of its
// baseline, alternating which goes first, one pair after the other.
void RegisterPairs(const std::vector<Pair>& pairs, const RoundSettings& settings);

// Collects the time per iteration of every run and sums each pair up.
class PairReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;

  // Prints one line per pair (medians and the median of the per-round
  // ratios), then one `RATIO <pair> <ratio>` line per pair. Returns false
  // when a run failed or a pair lacks a side.
  bool PrintSummary() const;

 private:
  struct Sides {
    std::vector<double> measure;  // ns per iteration, one per round
    std::vector<double> baseline;
  };
  std::vector<std::string> order_;
  std::map<std::string, Sides> pairs_;
  std::vector<std::string> failures_;
};

}  // namespace bench
