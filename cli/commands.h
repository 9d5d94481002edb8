// The `vanto` command line: parsing its arguments and running a command.
#pragma once

#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

constexpr int kExitSuccess = 0;
constexpr int kExitRefused = 1;  // nothing was written, or the image is unsound
constexpr int kExitUsage = 2;

// A command used wrongly: its message is followed by a pointer to --help.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One command's arguments as parsed: operands in order, options by name.
struct ParsedArguments {
  std::vector<std::string> operands;
  std::map<std::string, std::string> options;

  // The option's value as a number from `low` to `high`, or nothing where
  // it was not given. Throws UsageError for any other value.
  std::optional<int> Number(const std::string& option, int low, int high) const {
    const auto found = options.find(option);
    if (found == options.end()) return std::nullopt;
    int value = 0;
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
      throw UsageError("--" + option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
  }
};

// A command as the one table holds it: how it is called, what --help says
// of it, and what runs it. The manual page names the same commands and
// options (a test holds it to this table).
struct Command {
  const char* name;      // one word, or two ("patch create")
  const char* synopsis;  // in --help and in a usage error
  const char* summary;   // in --help, its lines as they are shown
  std::size_t operands;
  std::vector<std::string> valueOptions;  // options that take a value
  std::vector<std::string> flagOptions;   // options that take none
  std::function<int(const ParsedArguments&, std::ostream&, std::ostream&)> run;
};

// Every command, in the order --help lists them.
const std::vector<Command>& Commands();

// What `vanto --help` prints, its list of commands made from the table.
std::string UsageText();

// Runs `vanto` with `arguments` (without the program name): results go to
// `out`, messages to `err`. Returns the exit status.
int RunVanto(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace cli
