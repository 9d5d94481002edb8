#include <QApplication>

#include "mapworks/mapwindow.h"
#include "ui/commandline.h"
#include "ui/deferredicons.h"
#include "ui/nativepath.h"
#include "ui/screenroom.h"

// mapworks [IMAGE]: the image, when given, is loaded at start as if it had
// been chosen in the open dialog.
const ui::EditorProgram kProgram{"mapworks", "Vanto Overworld Editor", "edits the overworld map of a ROM image"};

int main(int argc, char** argv) {
  if (const auto status = ui::AnswerWithoutWindow(argc, argv, kProgram)) return *status;
  QApplication app(argc, argv);
  ui::DeferRarelyShownIcons();
  ui::KeepWindowsOnScreen();
  // Taken as the bytes they were given: an image's name need not be UTF-8.
  const ui::EditorStart start = ui::ReadEditorArguments(ui::NativeArguments(argc, argv), kProgram);
  if (start.exitStatus) return *start.exitStatus;
  mapworks::MapWindow window;
  window.show();
  if (!start.imagePath.isEmpty()) window.loadAtStart(start.imagePath);
  return QApplication::exec();
}
