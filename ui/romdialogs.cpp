#include "ui/romdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace ui {
namespace {

// Both dialogs accept only an existing file: saving rewrites an image in
// place and never creates one, so there is nothing to confirm either.
QString ChooseRomFile(QWidget* parent, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, QStringLiteral("Select Rom"));
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters({QStringLiteral("SNES Roms (*.smc)"), QStringLiteral("All Files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("smc"));
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

}  // namespace

RomDialogs DefaultRomDialogs() {
  RomDialogs dialogs;
  dialogs.ChooseLoad = [](QWidget* parent) {
    return ChooseRomFile(parent, QFileDialog::AcceptOpen);
  };
  dialogs.ChooseSave = [](QWidget* parent) {
    return ChooseRomFile(parent, QFileDialog::AcceptSave);
  };
  dialogs.ShowError = [](QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
  };
  return dialogs;
}

}  // namespace ui
