#include "editor/editormain.h"

#include <QApplication>

#include "ui/deferredicons.h"
#include "ui/nativepath.h"
#include "ui/screenroom.h"

namespace editor {

int RunEditor(int argc, char** argv, const ui::EditorProgram& program, const MainWindowMaker& makeWindow) {
  if (const auto status = ui::AnswerWithoutWindow(argc, argv, program)) return *status;
  QApplication app(argc, argv);
  ui::DeferRarelyShownIcons();
  ui::KeepWindowsOnScreen();
  // Taken as the bytes they were given: an image's name need not be UTF-8.
  const ui::EditorStart start = ui::ReadEditorArguments(ui::NativeArguments(argc, argv), program);
  if (start.exitStatus) return *start.exitStatus;
  const std::unique_ptr<EditorWindow> window = makeWindow();
  window->show();
  if (!start.imagePath.isEmpty()) window->loadAtStart(start.imagePath);
  return QApplication::exec();
}

}  // namespace editor
