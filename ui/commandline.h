// The editors' command line: [--help] [--version] [--] [IMAGE]. Both
// editors read it the same way.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ui {

struct EditorProgram {
  const char* command;  // "mapworks"
  const char* title;    // "Vanto Overworld Editor"
  const char* purpose;  // one line for --help
};

struct EditorStart {
  std::optional<int> exitStatus;  // set when the program ends without a window
  QString imagePath;              // empty: start without an image
};

// Before the application object exists: answers --help and --version, which
// need no window system, printing to standard output. Returns the exit
// status when the program should end now.
std::optional<int> AnswerWithoutWindow(int argc, char** argv, const EditorProgram& program);

// The arguments the application object left (its own options, such as
// -platform or -style, taken out), program name first. An unknown option
// or a second image is a usage error, reported on standard error with exit
// status 2; "--" ends the options, so an image may start with "-".
EditorStart ReadEditorArguments(const QStringList& arguments, const EditorProgram& program);

}  // namespace ui
