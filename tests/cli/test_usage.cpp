// The command table is the one source of vanto's usage: --help is made
// from it, and the manual page must name the same commands with the same
// options, in both its synopsis and its description.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

struct ManualCommand {
  std::string name;
  std::set<std::string> options;
};

std::string ManualPage() {
  std::ifstream file(VANTO_MANUAL_PAGE);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The section's lines, from ".SH NAME" to the next ".SH".
std::vector<std::string> Section(const std::string& page, const std::string& name) {
  std::istringstream lines(page);
  std::vector<std::string> section;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH ", 0) == 0)
      inside = line == ".SH " + name;
    else if (inside)
      section.push_back(line);
  }
  return section;
}

// Each ".B vanto NAME" line of the synopsis and the options ("\-\-json") up
// to the next ".br"; the line for --help and --version names no command.
std::vector<ManualCommand> SynopsisCommands(const std::string& page) {
  static const std::regex option(R"(\\-\\-([a-z]+))");
  std::vector<ManualCommand> commands;
  bool inCommand = false;
  for (const std::string& line : Section(page, "SYNOPSIS")) {
    if (line.rfind(".B vanto ", 0) == 0) {
      commands.push_back({line.substr(9), {}});
      inCommand = true;
    } else if (line == ".br" || line == ".B vanto") {
      inCommand = false;
    } else if (inCommand) {
      for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it)
        commands.back().options.insert((*it)[1]);
    }
  }
  return commands;
}

// The ".B NAME" line after each ".TP" of the description.
std::vector<std::string> DescribedCommands(const std::string& page) {
  const std::vector<std::string> lines = Section(page, "DESCRIPTION");
  std::vector<std::string> names;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] == ".TP" && lines[i + 1].rfind(".B ", 0) == 0) names.push_back(lines[i + 1].substr(3));
  }
  return names;
}

TEST(Usage, TheManualPageNamesTheTablesCommandsAndOptions) {
  const std::string page = ManualPage();
  ASSERT_FALSE(page.empty()) << "cannot read " << VANTO_MANUAL_PAGE;
  std::vector<std::string> names;
  std::vector<ManualCommand> table;
  for (const cli::Command& command : cli::Commands()) {
    names.push_back(command.name);
    ManualCommand row{command.name, {}};
    row.options.insert(command.valueOptions.begin(), command.valueOptions.end());
    row.options.insert(command.flagOptions.begin(), command.flagOptions.end());
    table.push_back(row);
  }
  const std::vector<ManualCommand> synopsis = SynopsisCommands(page);
  ASSERT_EQ(synopsis.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(synopsis[i].name, table[i].name);
    EXPECT_EQ(synopsis[i].options, table[i].options) << table[i].name;
  }
  EXPECT_EQ(DescribedCommands(page), names);
}

// Every command stands in --help with its synopsis, in the table's order,
// each summary line starting in one column.
TEST(Usage, HelpListsEveryCommandOfTheTable) {
  const std::string help = cli::UsageText();
  std::size_t last = 0;
  for (const cli::Command& command : cli::Commands()) {
    const std::size_t at = help.find("\n  " + std::string(command.synopsis));
    ASSERT_NE(at, std::string::npos) << command.name;
    EXPECT_GT(at, last) << command.name;
    last = at;
    std::istringstream summary(command.summary);
    std::size_t from = at;
    for (std::string line; std::getline(summary, line);) {
      const std::size_t shown = help.find(" " + line + "\n", from);
      ASSERT_NE(shown, std::string::npos) << line;
      EXPECT_EQ(shown + 1 - (help.rfind('\n', shown) + 1), 31u) << line;
      from = shown + line.size();
    }
  }
  EXPECT_THAT(help, ::testing::StartsWith("Usage: vanto COMMAND ARGUMENTS\n"));
  EXPECT_THAT(help, ::testing::EndsWith("2 wrong usage.\n"));
}

}  // namespace
