// Running a program of this project, or another tool, as a user would:
// its exit status and what it wrote to each stream.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/filebytes.h"

namespace clitest {

struct Outcome {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The user's own files of a program run by a test (settings, backups,
// recovery files) live in a folder of the test run, never in the home
// folder: "XDG_CONFIG_HOME=...", "XDG_DATA_HOME=...", "XDG_STATE_HOME=...".
// They go when the test program ends.
inline std::string TestRunUserFolder() { return ::testing::TempDir() + "user-files-" + std::to_string(::getpid()); }

inline std::vector<std::string> TestRunUserFolders() {
  const std::string root = TestRunUserFolder();
  return {"XDG_CONFIG_HOME=" + root + "/config", "XDG_DATA_HOME=" + root + "/data",
          "XDG_STATE_HOME=" + root + "/state"};
}

struct TestRunUserFolderRemoval {
  ~TestRunUserFolderRemoval() {
    std::error_code ignored;
    std::filesystem::remove_all(TestRunUserFolder(), ignored);
  }
};
inline const TestRunUserFolderRemoval kTestRunUserFolderRemoval;

// Runs `program` with `arguments`, its user folders those of the test run;
// `environment` entries ("NAME=value") are added to this process's
// environment for the child, after those.
inline Outcome Run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = {}) {
  const std::string outPath = ::testing::TempDir() + "run-out-" + std::to_string(::getpid());
  const std::string errPath = ::testing::TempDir() + "run-err-" + std::to_string(::getpid());
  const std::vector<std::string> userFolders = TestRunUserFolders();
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) std::_Exit(127);
    for (const std::string& entry : userFolders) ::putenv(const_cast<char*>(entry.c_str()));
    for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(program.c_str(), argv.data());
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::ReadText(outPath),
                  testsupport::ReadText(errPath)};
  ::unlink(outPath.c_str());
  ::unlink(errPath.c_str());
  return outcome;
}

// Runs `program` as Run does, with its data memory limited to `dataKiB`
// (so that what it allocates beyond that fails as memory running out does)
// and killed after `seconds` (its status is then 137).
inline Outcome RunLimited(const std::string& program, const std::vector<std::string>& arguments, long dataKiB,
                          int seconds) {
  std::vector<std::string> shell{
      "-c",
      "ulimit -d " + std::to_string(dataKiB) + " && exec timeout -s KILL " + std::to_string(seconds) + " \"$0\" \"$@\"",
      program};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return Run("sh", shell);
}

inline std::ostream& operator<<(std::ostream& stream, const Outcome& outcome) {
  return stream << "exit " << outcome.status << "\nstdout: " << outcome.out << "\nstderr: " << outcome.err;
}

// Whether a program can be found on PATH.
inline bool OnPath(const std::string& program) { return Run("sh", {"-c", "command -v " + program}).status == 0; }

}  // namespace clitest
