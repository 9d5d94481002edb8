// The reference for the editors' start-up: the smallest Qt Widgets program
// that shows a window with a line of text (every window of the editors
// shows text, so fonts are loaded either way), of the map window's size and
// built like the editors.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("Minimal window"));
  window.setWindowTitle(QStringLiteral("Minimal window"));
  window.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  window.resize(280, 855);
  window.show();
  return QApplication::exec();
}
