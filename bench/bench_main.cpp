// The data layer's benchmarks, each paired with its baseline:
//   vanto_bench [--rounds=N] [--smoke] [--workdir=FOLDER] [--benchmark_...]
// --rounds: interleaved rounds per pair (11); --smoke: one round of one
// iteration each, to show that every benchmark runs; --workdir: where the
// image files are written and synced (the current folder). Google
// Benchmark's own flags apply too, e.g. --benchmark_filter=free_space
// or --benchmark_min_time=0.05 (the time each run lasts at least).
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bench/datalayer_pairs.h"
#include "bench/fixtures.h"

namespace {

struct Options {
  bench::RoundSettings rounds;
  std::string workdir = ".";
};

bool TakeValue(const char* argument, const char* flag, std::string& value) {
  const std::size_t length = std::strlen(flag);
  if (std::strncmp(argument, flag, length) != 0 || argument[length] != '=') return false;
  value = argument + length + 1;
  return true;
}

// Takes this program's own flags out of argv and leaves Google Benchmark's.
Options TakeOptions(int& argc, char** argv, std::vector<char*>& arguments) {
  Options options;
  options.rounds = bench::TakeRoundFlags(
      argc, argv, arguments, [&](const char* flag) { return TakeValue(flag, "--workdir", options.workdir); });
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<char*> arguments;
    const Options options = TakeOptions(argc, argv, arguments);
    benchmark::Initialize(&argc, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(argc, arguments.data())) return 2;

    const bench::WorkFolder folder(options.workdir);
    std::vector<bench::Pair> pairs = bench::FreeSpacePairs();
    for (auto&& group : {bench::DrawingAndEncodingPairs(), bench::FilePairs(folder), bench::SafetyPairs(folder),
                         bench::PatchPairs(folder)}) {
      pairs.insert(pairs.end(), group.begin(), group.end());
    }
    bench::RegisterPairs(pairs, options.rounds);
    bench::PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool complete = reporter.PrintSummary();
    // A size, not a time: measured once. Without xdelta3 it is skipped.
    bench::PrintPatchSizeRatio(folder);
    return complete ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vanto_bench: %s\n", error.what());
    return 1;
  }
}
