// What both editors' programs do, from the command line to the end of the
// event loop: answer --help and --version without a window, read the
// arguments, show the main window and load the image given, if any, as if
// it had been chosen in the open dialog.
#pragma once

#include <functional>
#include <memory>

#include "editor/editorwindow.h"
#include "ui/commandline.h"

namespace editor {

// Made once the application exists.
using MainWindowMaker = std::function<std::unique_ptr<EditorWindow>()>;

int RunEditor(int argc, char** argv, const ui::EditorProgram& program, const MainWindowMaker& makeWindow);

}  // namespace editor
