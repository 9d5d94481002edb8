#include <QApplication>

#include "blockworks/blockwindow.h"
#include "ui/nativepath.h"

// blockworks [IMAGE]: the image, when given, is loaded at start as if it had
// been chosen in the open dialog. Its name is taken as the bytes it was
// given, which need not be UTF-8.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  blockworks::BlockWindow window;
  window.show();
  // QApplication has taken its own options out of argv by now.
  if (argc > 1) window.loadRomFile(ui::PathFromNative(argv[1]));
  return QApplication::exec();
}
