#include "ui/savewait.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTimer>

#include <utility>

namespace ui {

namespace {

constexpr int kMomentMilliseconds = 10;

}  // namespace

SaveWait::SaveWait(QWidget* parent, QString imageName) : parent_(parent), imageName_(std::move(imageName)) {}

SaveWait::~SaveWait() { delete dialog_; }

bool SaveWait::Wait() {
  if (!waited_.isValid()) waited_.start();
  if (!dialog_ && waited_.elapsed() >= kQuietMilliseconds) ShowDialog();
  QEventLoop moment;
  QTimer::singleShot(kMomentMilliseconds, &moment, &QEventLoop::quit);
  moment.exec();
  return !dialog_ || !dialog_->wasCanceled();
}

// Modal for the whole program: while the save waits, nothing else may
// change the tables it is about to write.
void SaveWait::ShowDialog() {
  dialog_ = new QProgressDialog(
      QStringLiteral("Another program is saving %1. This save waits until it has finished.").arg(imageName_),
      QStringLiteral("Cancel"), 0, 0, parent_);
  dialog_->setWindowTitle(QGuiApplication::applicationDisplayName());
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setAutoReset(false);
  dialog_->setMinimumDuration(0);
  dialog_->show();
}

}  // namespace ui
