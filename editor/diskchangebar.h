// The bar above a main window's view that says the image changed on disk:
// Reload, and with unsaved edits the choice to keep them (a later save then
// asks before it replaces what the other program saved).
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace editor {

class DiskChangeBar : public QWidget {
  Q_OBJECT

 public:
  explicit DiskChangeBar(QWidget* parent = nullptr);

  // Says that `imageName` changed (or is gone); `edited`: there are unsaved
  // edits to keep.
  void tell(const QString& imageName, bool gone, bool edited);

  QLabel* messageLabel = nullptr;
  QPushButton* reloadButton = nullptr;
  QPushButton* keepButton = nullptr;

 signals:
  void reloadRequested();
  void dismissed();
};

}  // namespace editor
