// A map editor that edits an image as a user does and then waits, to be
// killed: it loads the image named on its command line, places tile 77 in
// palette 5 on the first cell of the first three rows with the left button,
// writes "ready" and a line break to standard output once its recovery file
// holds those edits, and runs on until it is killed.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "windowtest.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  QApplication app(argc, argv);
  mapworks::MapWindow window;
  window.dialogs.AskToRecover = [](QWidget*, const QString&) { return ui::RecoveryChoice::Later; };
  window.show();
  if (!window.loadRomFile(QString::fromLocal8Bit(argv[1]))) return 1;
  window.picker()->selectedTile = 77;
  window.picker()->paletteEdit->setText(QStringLiteral("5"));
  for (const int row : {0, 1, 2})
    windowtest::Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {4, 8 * row + 4});
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (window.recoveryFile().empty()) return;
    poll.stop();
    std::puts("ready");
    std::fflush(stdout);
  });
  poll.start(20);
  return app.exec();
}
