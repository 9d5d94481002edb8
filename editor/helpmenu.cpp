/*
 * Builds a window's Help menu and opens the three windows behind it, each made at its first
 * showing, kept in a member pointer and reused later. The About and save report windows both come
 * from textWindow, while the shortcuts window gets fresh rows at each showing. The report arrives
 * through setSaveReport, and its menu item stays disabled until then.
 */
#include "editor/helpmenu.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <string>

#include "editor/shortcutstable.h"
#include "rom/userfolders.h"
#include "ui/named.h"
#include "vanto/version.h"

namespace editor {

namespace {

// An empty path is shown as words, so that its line in About is not left blank.
QString FolderText(const std::string& path) {
  return path.empty() ? QStringLiteral("unknown (neither $HOME nor its XDG variable is set)")
                      : QFile::decodeName(path.c_str());
}

}  // namespace

QString AboutText(const QString& programTitle) {
  // One arg call with several strings fills all the places in a single pass, so a "%1" inside a
  // folder's name stays as it is; chained calls would replace it.
  return QStringLiteral(
             "%1 %2\n"
             "Released under the MIT licence.\n"
             "Copyright (c) 2026 The Vanto editors' authors\n"
             "\n"
             "Settings: %3\n"
             "Backups: %4\n"
             "Recovery files: %5")
      .arg(programTitle, QString::fromLatin1(vanto::kVersion), FolderText(rom::SettingsFile()),
           FolderText(rom::BackupsFolder()), FolderText(rom::RecoveryFolder()));
}

HelpMenu::HelpMenu(QMainWindow& window, const QString& programTitle,
                   std::function<std::vector<const QWidget*>()> keyedWindows)
    : QObject(&window), window_(window), programTitle_(programTitle), keyedWindows_(std::move(keyedWindows)) {
  QMenu* menu = ui::Named(window.menuBar()->addMenu(QStringLiteral("&Help")), "helpMenu");
  ui::Named(menu->addAction(QStringLiteral("&Keyboard Shortcuts"), this, &HelpMenu::showShortcuts), "shortcutsAction");
  saveReportAction_ = ui::Named(menu->addAction(QStringLiteral("Last &Save Report"), this, &HelpMenu::showSaveReport),
                                "saveReportAction");
  saveReportAction_->setEnabled(false);
  saveReportAction_->setStatusTip(
      QStringLiteral("What the last save did: where each table went, the image's size, the backup"));
  menu->addSeparator();
  ui::Named(menu->addAction(QStringLiteral("&About %1").arg(programTitle), this, &HelpMenu::showAbout), "aboutAction");
}

void HelpMenu::setSaveReport(const QString& report) {
  saveReport_ = report;
  saveReportAction_->setEnabled(true);
  // textWindow gives the dialog a single label, so the lookup needs no name; a second label there
  // would make it ambiguous.
  if (saveReportDialog_) saveReportDialog_->findChild<QLabel*>()->setText(report);
}

void HelpMenu::showShortcuts() {
  if (!shortcutsDialog_) shortcutsDialog_ = new ShortcutsDialog(&window_);
  shortcutsDialog_->setRows(ShortcutRows(keyedWindows_()));
  shortcutsDialog_->show();
  shortcutsDialog_->raise();
}

void HelpMenu::showSaveReport() {
  if (saveReport_.isEmpty()) return;
  // The text passed here reaches the label only when the dialog is made; setSaveReport updates one
  // that exists.
  textWindow(saveReportDialog_, "saveReportDialog", QStringLiteral("Last Save Report"), saveReport_)->show();
}

void HelpMenu::showAbout() {
  textWindow(aboutDialog_, "aboutDialog", QStringLiteral("About %1").arg(programTitle_), AboutText(programTitle_))
      ->show();
}

// Fills the caller's member through the reference, so the next call finds the dialog. Closing only
// hides it; its parent window deletes it.
QDialog* HelpMenu::textWindow(QDialog*& dialog, const char* name, const QString& title, const QString& text) {
  if (!dialog) {
    dialog = ui::Named(new QDialog(&window_), name);
    dialog->setWindowTitle(title);
    auto* label = new QLabel(text, dialog);
    // Left to guess the format, Qt could show a report or path that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    layout->addWidget(buttons);
  }
  dialog->raise();
  return dialog;
}

}  // namespace editor
