/*
 * Builds a row of a message and two buttons, whose state tell() sets anew at each call before it
 * shows the bar. Reload is passed on as a signal and leaves the bar visible; the other button
 * hides the bar before it emits dismissed.
 */
#include "editor/diskchangebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace editor {

DiskChangeBar::DiskChangeBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("diskChangeBar"));
  // Without this the shade set below would not be painted, as a child widget lets its parent's
  // background show through.
  setAutoFillBackground(true);
  QPalette shade = palette();
  shade.setColor(QPalette::Window, QColor(255, 236, 179));
  // Fixed along with the light background, so the message stays readable under a dark theme.
  shade.setColor(QPalette::WindowText, Qt::black);
  setPalette(shade);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 3, 6, 3);
  messageLabel = new QLabel;
  messageLabel->setWordWrap(true);
  row->addWidget(messageLabel, 1);
  reloadButton = new QPushButton(QStringLiteral("Reload"));
  reloadButton->setToolTip(QStringLiteral("Load the image as it is on disk now (F5)"));
  keepButton = new QPushButton;
  row->addWidget(reloadButton);
  row->addWidget(keepButton);
  connect(reloadButton, &QPushButton::clicked, this, &DiskChangeBar::reloadRequested);
  connect(keepButton, &QPushButton::clicked, this, [this] {
    hide();
    emit dismissed();
  });
}

void DiskChangeBar::tell(const QString& imageName, bool gone, bool edited) {
  messageLabel->setText(gone ? QStringLiteral("%1 is no longer on disk.").arg(imageName)
                             : QStringLiteral("%1 changed on disk.").arg(imageName));
  messageLabel->setToolTip(messageLabel->text());
  // A file that is gone cannot be loaded again.
  reloadButton->setEnabled(!gone);
  keepButton->setText(edited ? QStringLiteral("Keep My Edits") : QStringLiteral("Ignore"));
  keepButton->setToolTip(
      edited ? QStringLiteral("Go on with the edits; saving asks before it replaces the changes on disk")
             : QStringLiteral("Go on showing the image as it was loaded"));
  show();
}

}  // namespace editor
