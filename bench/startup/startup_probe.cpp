// Start-up of the map editor on an image against a minimal window, under
// the X server in $DISPLAY: the time from starting the process to the
// first frame drawn into its main window, and the process's peak resident
// memory by then. The two programs run alternately, round after round.
//   startup_probe --program=EDITOR --image=IMAGE --reference=MINIMAL
//                 [--rounds=N] [--snapshot=FILE.ppm]
// Prints the medians and `RATIO startup_frame <x>`, `RATIO startup_rss <x>`.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/startup/firstframe.h"

namespace {

using startup::Clock;

struct Options {
  std::string program;
  std::string image;
  std::string reference;
  std::string snapshot;
  int rounds = 15;
};

struct Startup {
  double milliseconds = 0;  // process start to first frame
  double megabytes = 0;     // peak resident memory by then
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::size_t equals = argument.find('=');
    const std::string flag = argument.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
    if (flag == "--program")
      options.program = value;
    else if (flag == "--image")
      options.image = value;
    else if (flag == "--reference")
      options.reference = value;
    else if (flag == "--snapshot")
      options.snapshot = value;
    else if (flag == "--rounds")
      options.rounds = std::max(1, std::stoi(value));
    else
      throw std::invalid_argument("unknown argument " + argument);
  }
  if (options.program.empty() || options.image.empty() || options.reference.empty()) {
    throw std::invalid_argument("usage: startup_probe --program=EDITOR --image=IMAGE --reference=MINIMAL");
  }
  return options;
}

pid_t Launch(const std::vector<std::string>& command) {
  std::vector<char*> arguments;
  for (const std::string& part : command) arguments.push_back(const_cast<char*>(part.c_str()));
  arguments.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // Whatever the caller's environment says, the programs draw to X.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execv(arguments[0], arguments.data());
    std::_Exit(127);
  }
  if (child < 0) throw std::runtime_error("cannot start " + command[0]);
  return child;
}

Startup Measure(startup::FirstFrameWatch& watch, const std::vector<std::string>& command, const std::string& snapshot) {
  watch.Reset();
  const Clock::time_point start = Clock::now();
  const pid_t child = Launch(command);
  const auto frame = watch.WaitForFirstFrame(child, start + std::chrono::seconds(30));
  if (frame && !snapshot.empty()) watch.SaveWindow(snapshot);
  ::kill(child, SIGKILL);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!frame) throw std::runtime_error(command[0] + " drew no window");
  return Startup{std::chrono::duration<double, std::milli>(*frame - start).count(),
                 static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    const std::vector<std::string> editor = {options.program, options.image};
    const std::vector<std::string> minimal = {options.reference};
    startup::FirstFrameWatch watch;
    // One untimed start of each fills the caches both rely on.
    Measure(watch, editor, options.snapshot);
    Measure(watch, minimal, "");

    std::vector<Startup> editorRuns, minimalRuns;
    for (int round = 0; round < options.rounds; ++round) {
      const bool editorFirst = round % 2 == 0;
      for (const bool isEditor : {editorFirst, !editorFirst}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the server settle
        (isEditor ? editorRuns : minimalRuns).push_back(Measure(watch, isEditor ? editor : minimal, ""));
      }
    }
    std::vector<double> frames, memories, frameRatios, memoryRatios;
    for (int round = 0; round < options.rounds; ++round) {
      frameRatios.push_back(editorRuns[round].milliseconds / minimalRuns[round].milliseconds);
      memoryRatios.push_back(editorRuns[round].megabytes / minimalRuns[round].megabytes);
    }
    auto median = [](const std::vector<Startup>& runs, double Startup::*field) {
      std::vector<double> values;
      for (const Startup& run : runs) values.push_back(run.*field);
      return Median(values);
    };
    std::printf("start to first frame: editor %.1f ms, minimal window %.1f ms (%d rounds)\n",
                median(editorRuns, &Startup::milliseconds), median(minimalRuns, &Startup::milliseconds),
                options.rounds);
    std::printf("peak resident memory: editor %.1f MiB, minimal window %.1f MiB\n",
                median(editorRuns, &Startup::megabytes), median(minimalRuns, &Startup::megabytes));
    std::printf("RATIO startup_frame %.3f\nRATIO startup_rss %.3f\n", Median(frameRatios), Median(memoryRatios));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "startup_probe: %s\n", error.what());
    return 1;
  }
}
