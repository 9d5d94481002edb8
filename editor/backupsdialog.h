// File > Backups...: the backups of the image an editor shows, newest
// first, each with the time it was made, its size and how many entries of
// the editor's table it holds differently from the table as it is now.
// Restore hands the chosen backup to the window, Show Folder opens the
// image's folder of backups. Below, how many backups of each image are
// kept (0: none made), and whether the editors keep unsaved edits for
// recovery after a crash.
#pragma once

#include <QDialog>
#include <QString>

#include "rom/entrytable.h"
#include "rom/layout.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace editor {

class BackupsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BackupsDialog(QWidget* parent = nullptr);

  // Lists the backups of `image` (its resolved path, as the file system
  // spells it), each read with `layout` and compared with `table`. One
  // that cannot be read says why and cannot be restored.
  void list(const std::string& image, const rom::ProgramLayout& layout, const rom::EntryTable& table);
  // The chosen backup's path (as the file system spells it), or nothing.
  std::string chosenBackup() const;

  QLabel* folderLabel = nullptr;
  QTreeWidget* backupList = nullptr;
  QPushButton* restoreButton = nullptr;
  QPushButton* showFolderButton = nullptr;
  QSpinBox* keptBox = nullptr;
  QCheckBox* recoveryBox = nullptr;

 signals:
  void restoreRequested(const std::string& backup);
  void showFolderRequested(const QString& folder);

 private:
  void refreshButtons();

  QString folder_;
};

}  // namespace editor
