// The Help menu of a main window: Keyboard Shortcuts (the keys of the
// window and of its tile picker, read from their actions), Last Save Report
// (what the last save in this window did, in full) and About (the version,
// the licence, and where the settings, backups and recovery files live).
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QDialog;
class QLabel;
class QMainWindow;
class QMenu;
class QWidget;

namespace editor {

class ShortcutsDialog;

class HelpMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the menu to the window's menu bar. `keyedWindows` gives the
  // windows whose keys the table lists, the main window first.
  HelpMenu(QMainWindow& window, const QString& programTitle, std::function<std::vector<const QWidget*>()> keyedWindows);

  // The last save's report, shown in Last Save Report from now on.
  void setSaveReport(const QString& report);

  void showShortcuts();
  void showSaveReport();
  void showAbout();

 private:
  // A window of plain, selectable text with a Close button, made when
  // first shown and kept.
  QDialog* textWindow(QDialog*& window, const char* name, const QString& title, const QString& text);

  QMainWindow& window_;
  const QString programTitle_;
  const std::function<std::vector<const QWidget*>()> keyedWindows_;
  QAction* saveReportAction_ = nullptr;
  QString saveReport_;
  ShortcutsDialog* shortcutsDialog_ = nullptr;
  QDialog* saveReportDialog_ = nullptr;
  QDialog* aboutDialog_ = nullptr;
};

// What About says: the program and its version, the licence, and the
// settings file, the backups folder and the recovery folder of this user.
QString AboutText(const QString& programTitle);

}  // namespace editor
