/*
 * Turns each pair into named benchmark runs and folds their times back into one ratio per pair.
 * The name is the only link between the two halves: registration writes pair, side and round into
 * it, and the reporter splits it at the slash again. Flags have to be taken first, since they set
 * the number of rounds, and the summary makes sense only after the benchmarks have run.
 */
#include "bench/pairs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

// These words become part of the benchmark names, and ReportRuns looks for kMeasure there.
constexpr const char* kMeasure = "measure";
constexpr const char* kBaseline = "baseline";

void RegisterSide(const Pair& pair, const char* side, int round, const RoundSettings& settings) {
  // For example "draw_map/measure/round:0". ReportRuns cuts at the first slash, so a pair's name
  // must not contain one.
  const std::string name = pair.name + "/" + side + "/round:" + std::to_string(round);
  // This compares pointers, not text: `side` has to be one of the two constants above.
  const Body& body = side == kMeasure ? pair.measure : pair.baseline;
  auto* run = benchmark::RegisterBenchmark(name.c_str(), body);
  // Files are written and synced: the wall clock is what the user waits.
  run->UseRealTime();
  // A fixed iteration count takes the place of the minimum time.
  if (settings.smoke) run->Iterations(1);
}

// Takes a copy, so sorting leaves the caller's rounds in order. The list must not be empty: with n
// = 0 the even branch would index before the start.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Readable(double nanoseconds) {
  char text[32];
  if (nanoseconds >= 1e6)
    std::snprintf(text, sizeof text, "%.2f ms", nanoseconds / 1e6);
  else if (nanoseconds >= 1e3)
    std::snprintf(text, sizeof text, "%.1f us", nanoseconds / 1e3);
  else
    std::snprintf(text, sizeof text, "%.0f ns", nanoseconds);
  return text;
}

}  // namespace

RoundSettings TakeRoundFlags(int& argc, char** argv, std::vector<char*>& arguments,
                             const std::function<bool(const char* flag)>& ownFlag) {
  // Static because `arguments` keeps a pointer to it after the return, and an array because argv
  // needs writable chars.
  static char defaultMinTime[] = "--benchmark_min_time=0.05";
  RoundSettings settings;
  // The default stands ahead of the user's flags, so a --benchmark_min_time given on the command
  // line is parsed later and wins.
  arguments = {argv[0], defaultMinTime};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      settings.smoke = true;
      // The last flag wins: "--smoke --rounds=3" gives three rounds of one iteration, the other
      // order gives one.
      settings.rounds = 1;
    } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      // atoi yields 0 for text that is no number, which becomes one round, as do negative values.
      settings.rounds = std::max(1, std::atoi(argv[i] + 9));
    } else if (!ownFlag || !ownFlag(argv[i])) {
      arguments.push_back(argv[i]);
    }
  }
  // Counted before the closing null is added, as argc leaves it out.
  argc = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  return settings;
}

void RegisterPairs(const std::vector<Pair>& pairs, const RoundSettings& settings) {
  for (const Pair& pair : pairs) {
    for (int round = 0; round < settings.rounds; ++round) {
      // Three rounds run as measure, baseline, baseline, measure, measure, baseline, so neither
      // side always gains from going second.
      const bool measureFirst = round % 2 == 0;
      RegisterSide(pair, measureFirst ? kMeasure : kBaseline, round, settings);
      RegisterSide(pair, measureFirst ? kBaseline : kMeasure, round, settings);
    }
  }
}

bool PairReporter::ReportContext(const Context& context) {
  std::printf("%d CPUs at %.0f MHz; times are medians of interleaved rounds\n", context.cpu_info.num_cpus,
              context.cpu_info.cycles_per_second / 1e6);
  return true;
}

void PairReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Skips the aggregate rows that Google Benchmark adds for repetitions; they are not rounds.
    if (run.run_type != Run::RT_Iteration) continue;
    const std::string name = run.benchmark_name();
    if (run.error_occurred) {
      failures_.push_back(name + ": " + run.error_message);
      continue;
    }
    const std::size_t slash = name.find('/');
    const std::string pair = name.substr(0, slash);
    const bool isMeasure = name.compare(slash + 1, std::string(kMeasure).size(), kMeasure) == 0;
    // The map sorts by name, so the order of first appearance is kept separately for the summary.
    if (!pairs_.count(pair)) order_.push_back(pair);
    // Times arrive in the benchmark's own unit, left at the default of nanoseconds, which Readable
    // expects.
    Sides& sides = pairs_[pair];
    (isMeasure ? sides.measure : sides.baseline).push_back(run.GetAdjustedRealTime());
  }
}

bool PairReporter::PrintSummary() const {
  bool complete = failures_.empty();
  for (const std::string& failure : failures_) std::printf("FAILED %s\n", failure.c_str());
  std::printf("%-32s %12s %12s %8s %7s\n", "pair", "operation", "baseline", "ratio", "rounds");
  std::vector<std::string> ratios;
  for (const std::string& name : order_) {
    const Sides& sides = pairs_.at(name);
    const std::size_t rounds = std::min(sides.measure.size(), sides.baseline.size());
    if (rounds == 0) {
      std::printf("FAILED %s: a side never ran\n", name.c_str());
      complete = false;
      continue;
    }
    std::vector<double> perRound;
    // Dividing within a round lets a slow spell that hits both sides cancel out. The result can
    // differ from the ratio of the printed medians: 10, 20, 30 against 10, 10, 20 gives 1, 2 and
    // 1.5, so 1.5, while the medians 20 and 10 would give 2.
    for (std::size_t i = 0; i < rounds; ++i) perRound.push_back(sides.measure[i] / sides.baseline[i]);
    const double ratio = Median(perRound);
    std::printf("%-32s %12s %12s %7.2fx %7zu\n", name.c_str(), Readable(Median(sides.measure)).c_str(),
                Readable(Median(sides.baseline)).c_str(), ratio, rounds);
    char line[96];
    std::snprintf(line, sizeof line, "RATIO %s %.3f", name.c_str(), ratio);
    ratios.push_back(line);
  }
  // Held back until now so that the RATIO lines follow the table as one block.
  for (const std::string& line : ratios) std::printf("%s\n", line.c_str());
  return complete;
}

}  // namespace bench
