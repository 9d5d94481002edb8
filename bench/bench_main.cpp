// The data layer's benchmarks, each paired with its baseline:
//   vanto_bench [--rounds=N] [--smoke] [--workdir=FOLDER] [--benchmark_...]
// --rounds: interleaved rounds per pair (11); --smoke: one round of one
// iteration each, to show that every benchmark runs; --workdir: where the
// image files are written and synced (the current folder). Google
// Benchmark's own flags apply too, e.g. --benchmark_filter=free_space
// or --benchmark_min_time=0.05 (the time each run lasts at least).
#include <algorithm>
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

// Takes this program's own flags out of argv and leaves Google Benchmark's;
// a run lasts 0.05 s unless told otherwise.
Options TakeOptions(int& argc, char** argv, std::vector<char*>& arguments) {
  static char defaultMinTime[] = "--benchmark_min_time=0.05";
  Options options;
  arguments.push_back(argv[0]);
  arguments.push_back(defaultMinTime);
  for (int i = 1; i < argc; ++i) {
    std::string value;
    if (std::strcmp(argv[i], "--smoke") == 0) {
      options.rounds.smoke = true;
      options.rounds.rounds = 1;
    } else if (TakeValue(argv[i], "--rounds", value)) {
      options.rounds.rounds = std::max(1, std::stoi(value));
    } else if (TakeValue(argv[i], "--workdir", value)) {
      options.workdir = value;
    } else {
      arguments.push_back(argv[i]);
    }
  }
  argc = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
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
    for (auto&& group : {bench::DrawingAndEncodingPairs(), bench::FilePairs(folder)}) {
      pairs.insert(pairs.end(), group.begin(), group.end());
    }
    bench::RegisterPairs(pairs, options.rounds);
    bench::PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.PrintSummary() ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vanto_bench: %s\n", error.what());
    return 1;
  }
}
