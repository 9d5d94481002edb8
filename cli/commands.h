// The `vanto` command line: parsing its arguments and running a command.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

constexpr int kExitSuccess = 0;
constexpr int kExitRefused = 1;  // nothing was written, or the image is unsound
constexpr int kExitUsage = 2;

// Runs `vanto` with `arguments` (without the program name): results go to
// `out`, messages to `err`. Returns the exit status.
int RunVanto(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace cli
