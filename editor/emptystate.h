// What a main window shows over its views before an image is loaded: what
// to do, a button that loads an image, and the recent images to open with
// one click. It scrolls where the window is small.
#pragma once

#include <QScrollArea>
#include <QStringList>

#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace editor {

class EmptyState : public QScrollArea {
  Q_OBJECT

 public:
  explicit EmptyState(QWidget* parent = nullptr);

  // Most recent first; the list and its heading hide when there are none.
  void setRecentImages(const QStringList& paths);

  QLabel* messageLabel = nullptr;
  QPushButton* loadButton = nullptr;
  QLabel* recentLabel = nullptr;
  std::vector<QPushButton*> recentButtons;

 signals:
  void loadRequested();
  void recentChosen(const QString& path);

 private:
  QVBoxLayout* recentList_ = nullptr;
};

}  // namespace editor
