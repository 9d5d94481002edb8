#include <QApplication>
#include <QStringList>

#include "blockworks/blockwindow.h"

// blockworks [IMAGE]: the image, when given, is loaded at start as if it had
// been chosen in the open dialog.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  blockworks::BlockWindow window;
  window.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) window.loadRomFile(arguments.at(1));
  return QApplication::exec();
}
