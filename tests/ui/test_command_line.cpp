// The editors' command line: help and version without a window (and
// without a display), an unknown option or a second image a usage error,
// never a file name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>

#include "runprogram.h"
#include "ui/commandline.h"

namespace {

using ::testing::HasSubstr;

// The first string is the name that the help and the "Try ..." line are expected to contain.
const ui::EditorProgram kProgram{"mapworks", "Vanto Overworld Editor", "edits the map"};

TEST(EditorCommandLine, ReadsAnImageOrAnswersWithoutAWindow) {
  // No exit status means the editor should go on and open its window. 0 means help or version was
  // printed, 2 a usage error; in both of those the image path stays empty.
  struct Case {
    QStringList arguments;
    std::optional<int> exitStatus;
    QString imagePath;
  };
  // After "--" even "--help" is a file name, and so is a lone "-". A help option after an image
  // still wins and drops the path.
  const std::vector<Case> cases = {
      {{"mapworks"}, std::nullopt, ""},
      {{"mapworks", "game.smc"}, std::nullopt, "game.smc"},
      {{"mapworks", "--", "--help"}, std::nullopt, "--help"},
      {{"mapworks", "-"}, std::nullopt, "-"},
      {{"mapworks", "--help"}, 0, ""},
      {{"mapworks", "game.smc", "-h"}, 0, ""},
      {{"mapworks", "--version"}, 0, ""},
      {{"mapworks", "--bogus"}, 2, ""},
      {{"mapworks", "-x", "game.smc"}, 2, ""},
      {{"mapworks", "a.smc", "b.smc"}, 2, ""},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const ui::EditorStart start = ui::ReadEditorArguments(c.arguments, kProgram);
    // Both captures end before the first check, so failure messages reach the real output. Google
    // Test allows one capture per stream at a time, so they must also end before the next case
    // starts.
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string shown = c.arguments.join(' ').toStdString();
    EXPECT_EQ(start.exitStatus, c.exitStatus) << shown;
    EXPECT_EQ(start.imagePath, c.imagePath) << shown;
    if (c.exitStatus == 2) {
      // Usage errors go to stderr, help and version to stdout.
      EXPECT_THAT(err, HasSubstr("Try 'mapworks --help'")) << shown;
    } else if (c.exitStatus == 0) {
      EXPECT_THAT(out, HasSubstr("mapworks")) << shown;
    }
  }
}

// The programs themselves: --help needs no display at all.
TEST(EditorCommandLine, ProgramsAnswerHelpAndRefuseUnknownOptions) {
  for (const char* program : {MAPWORKS_PROGRAM, BLOCKWORKS_PROGRAM}) {
    // env -u removes the display variables and the Qt platform choice, so a program that set up
    // its display before answering would fail here.
    const clitest::Outcome help =
        clitest::Run("env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", program, "--help"});
    EXPECT_EQ(help.status, 0) << help;
    EXPECT_THAT(help.out, HasSubstr("Usage:"));
    const clitest::Outcome version = clitest::Run(program, {"--version"});
    EXPECT_EQ(version.status, 0) << version;
    // MatchesRegex must match the whole text: a lowercase name, three numbers and a newline, with
    // nothing after it.
    EXPECT_THAT(version.out, ::testing::MatchesRegex("[a-z]+ [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    // The error must name --bogus, so Qt's own -platform option in front of it has to be let
    // through.
    const clitest::Outcome unknown =
        clitest::Run(program, {"-platform", "offscreen", "--bogus"}, {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(unknown.status, 2) << unknown;
    EXPECT_THAT(unknown.err, HasSubstr("unknown option --bogus"));
    EXPECT_THAT(unknown.err, ::testing::Not(HasSubstr("Cannot open")));
  }
  // The option is refused with its value attached, and the message repeats it whole.
  const clitest::Outcome demo = clitest::Run(MAKE_DEMO_IMAGE_PROGRAM, {"--output=x.smc"});
  EXPECT_EQ(demo.status, 2) << demo;
  EXPECT_THAT(demo.err, HasSubstr("unknown option --output=x.smc"));
}

}  // namespace
