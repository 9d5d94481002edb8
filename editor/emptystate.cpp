/*
 * Builds the panel a window shows while no image is loaded and passes the user's clicks on as
 * signals; it loads nothing itself. The constructor lays out the message, the load button and an
 * empty recent list, and each later call of setRecentImages rebuilds that list whole.
 */
#include "editor/emptystate.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace editor {

EmptyState::EmptyState(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("emptyState"));
  setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, so the message wraps and only the height scrolls.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  messageLabel =
      new QLabel(QStringLiteral("No image is loaded. Load a ROM image of the game (.smc or .sfc) to "
                                "edit it; nothing can be edited before."));
  messageLabel->setWordWrap(true);
  layout->addWidget(messageLabel);
  loadButton = new QPushButton(QStringLiteral("Load Rom..."));
  loadButton->setObjectName(QStringLiteral("loadButton"));
  connect(loadButton, &QPushButton::clicked, this, &EmptyState::loadRequested);
  layout->addWidget(loadButton);
  recentLabel = new QLabel(QStringLiteral("Recent images:"));
  layout->addWidget(recentLabel);
  recentList_ = new QVBoxLayout;
  layout->addLayout(recentList_);
  layout->addStretch(1);
  setWidget(content);
  setRecentImages({});
}

// Each button names the file; its tooltip gives the whole path.
void EmptyState::setRecentImages(const QStringList& paths) {
  // Deleting a button also takes it out of the layout and drops its connection, so no old entry
  // stays behind.
  for (QPushButton* button : recentButtons) delete button;
  recentButtons.clear();
  for (const QString& path : paths) {
    auto* button = new QPushButton(QFileInfo(path).fileName());
    button->setToolTip(QDir::toNativeSeparators(path));
    button->setStyleSheet(QStringLiteral("text-align: left"));
    // The lambda copies the path, since the loop's reference is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, path] { emit recentChosen(path); });
    recentList_->addWidget(button);
    recentButtons.push_back(button);
  }
  recentLabel->setVisible(!paths.isEmpty());
}

}  // namespace editor
