#include <QApplication>
#include <QStringList>

#include "blockworks/cd2frm.h"

// blockworks [IMAGE]: the image, when given, is loaded at start as if it had
// been chosen in the open dialog.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  blockworks::TForm1 form1;
  form1.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) form1.LoadRomFile(arguments.at(1));
  return QApplication::exec();
}
