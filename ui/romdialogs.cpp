#include "ui/romdialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "ui/exportdialog.h"

#include <memory>

namespace ui {
namespace {

// Both dialogs accept only an existing file: saving rewrites an image in
// place and never creates one, so there is nothing to confirm either.
// They open at the image last loaded, the one a user most likely saves into.
QString ChooseRomFile(QWidget* parent, QFileDialog::AcceptMode mode, const QString& lastImage,
                      const QString& title = QStringLiteral("Select Rom")) {
  QFileDialog dialog(parent, title);
  if (!lastImage.isEmpty()) {
    const QFileInfo image(lastImage);
    dialog.setDirectory(image.absolutePath());
    dialog.selectFile(image.fileName());
  }
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters({QStringLiteral("SNES Roms (*.smc *.sfc)"), QStringLiteral("All Files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("smc"));
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

UnsavedChoice AskSaveDiscardCancel(QWidget* parent, const QString& title, const QString& imageName) {
  QMessageBox box(QMessageBox::Warning, title, QStringLiteral("Save the changes to %1?").arg(imageName),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save: return UnsavedChoice::Save;
    case QMessageBox::Discard: return UnsavedChoice::Discard;
    default: return UnsavedChoice::Cancel;
  }
}

// Recover is the default: the edits are the user's own work. Not Now (also
// Escape and closing the box) leaves them for the next load.
RecoveryChoice AskRecoverOrDiscard(QWidget* parent, const QString& title, const QString& question) {
  QMessageBox box(QMessageBox::Question, title, question, QMessageBox::NoButton, parent);
  QPushButton* recover = box.addButton(QStringLiteral("&Recover"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
  box.setEscapeButton(box.addButton(QStringLiteral("&Not Now"), QMessageBox::RejectRole));
  box.setDefaultButton(recover);
  box.exec();
  if (box.clickedButton() == recover) return RecoveryChoice::Recover;
  if (box.clickedButton() == discard) return RecoveryChoice::Discard;
  return RecoveryChoice::Later;
}

// No is the default: the question comes before something the user did not
// ask for.
bool AskYesOrNo(QWidget* parent, const QString& title, const QString& question) {
  return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

// A new name or, once the dialog asked, an existing file. The suffix
// follows the chosen filter when the name has none.
QString ChoosePatch(QWidget* parent, const QString& suggested) {
  QFileDialog dialog(parent, QStringLiteral("Export Patch"));
  const QFileInfo file(suggested);
  dialog.setDirectory(file.absolutePath());
  dialog.selectFile(file.fileName());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QString bps = QStringLiteral("BPS patches (*.bps)");
  const QString ips = QStringLiteral("IPS patches (*.ips)");
  dialog.setNameFilters({bps, ips});
  dialog.setDefaultSuffix(QStringLiteral("bps"));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, ips](const QString& filter) {
    dialog.setDefaultSuffix(filter == ips ? QStringLiteral("ips") : QStringLiteral("bps"));
  });
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

}  // namespace

RomDialogs DefaultRomDialogs(QString title) {
  if (title.isEmpty()) title = QApplication::applicationName();
  RomDialogs dialogs;
  const auto lastImage = std::make_shared<QString>();
  dialogs.ChooseLoad = [lastImage](QWidget* parent) {
    return ChooseRomFile(parent, QFileDialog::AcceptOpen, *lastImage);
  };
  dialogs.ChooseSave = [lastImage](QWidget* parent) {
    return ChooseRomFile(parent, QFileDialog::AcceptSave, *lastImage);
  };
  dialogs.RememberImage = [lastImage](const QString& path) { *lastImage = path; };
  dialogs.ShowError = [title](QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, title, message);
  };
  dialogs.AskToSave = [title](QWidget* parent, const QString& imageName) {
    return AskSaveDiscardCancel(parent, title, imageName);
  };
  dialogs.AskToRecover = [title](QWidget* parent, const QString& question) {
    return AskRecoverOrDiscard(parent, title, question);
  };
  dialogs.ChooseExport = ChooseExportInDialogs;
  dialogs.Confirm = [title](QWidget* parent, const QString& question) { return AskYesOrNo(parent, title, question); };
  dialogs.ChooseCleanImage = [lastImage](QWidget* parent) {
    return ChooseRomFile(parent, QFileDialog::AcceptOpen, *lastImage, QStringLiteral("Select Clean Image"));
  };
  dialogs.ChoosePatchFile = ChoosePatch;
  dialogs.Tell = [title](QWidget* parent, const QString& message) { QMessageBox::information(parent, title, message); };
  dialogs.ShowFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
  return dialogs;
}

}  // namespace ui
