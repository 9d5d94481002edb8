// A save that waits for another program's save of the same image keeps the
// window drawing and answering, and soon says what it waits for in a
// progress dialog whose Cancel gives the save up.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace ui {

class SaveWait {
 public:
  SaveWait(QWidget* parent, QString imageName);
  SaveWait(const SaveWait&) = delete;
  SaveWait& operator=(const SaveWait&) = delete;
  ~SaveWait();

  // One moment of the wait (some 10 ms), in which the window's events are
  // handled; false once the user has cancelled. A rom::LockWait.
  bool Wait();

  // How long a wait goes unmentioned: most saves hold their lock for less.
  static constexpr int kQuietMilliseconds = 300;

 private:
  void ShowDialog();

  QWidget* parent_;
  QString imageName_;
  QElapsedTimer waited_;
  QPointer<QProgressDialog> dialog_;
};

}  // namespace ui
