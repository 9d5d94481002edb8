#include "ui/romdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <memory>

namespace ui {
namespace {

// Both dialogs accept only an existing file: saving rewrites an image in
// place and never creates one, so there is nothing to confirm either.
// They open at the image last loaded, the one a user most likely saves into.
QString ChooseRomFile(QWidget* parent, QFileDialog::AcceptMode mode, const QString& lastImage) {
  QFileDialog dialog(parent, QStringLiteral("Select Rom"));
  if (!lastImage.isEmpty()) dialog.selectFile(lastImage);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters({QStringLiteral("SNES Roms (*.smc *.sfc)"), QStringLiteral("All Files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("smc"));
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

// The name the user knows the program by: its main window's title, not
// the name of its executable.
QString ProgramName(QWidget* parent) {
  if (parent != nullptr && !parent->window()->windowTitle().isEmpty()) return parent->window()->windowTitle();
  return QApplication::applicationDisplayName();
}

}  // namespace

RomDialogs DefaultRomDialogs() {
  RomDialogs dialogs;
  const auto lastImage = std::make_shared<QString>();
  dialogs.ChooseLoad = [lastImage](QWidget* parent) {
    return ChooseRomFile(parent, QFileDialog::AcceptOpen, *lastImage);
  };
  dialogs.ChooseSave = [lastImage](QWidget* parent) {
    return ChooseRomFile(parent, QFileDialog::AcceptSave, *lastImage);
  };
  dialogs.ImageLoaded = [lastImage](const QString& path) { *lastImage = path; };
  dialogs.ShowError = [](QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, ProgramName(parent), message);
  };
  dialogs.Confirm = [](QWidget* parent, const QString& question) {
    return QMessageBox::question(parent, ProgramName(parent), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
  return dialogs;
}

}  // namespace ui
