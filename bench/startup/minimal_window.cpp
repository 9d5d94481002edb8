// The reference for the editors' start-up: a Qt Widgets window as small as
// one can be, of the map window's size, built like the editors.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal window"));
  window.resize(280, 855);
  window.show();
  return QApplication::exec();
}
