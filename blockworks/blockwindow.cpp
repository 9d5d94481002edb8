#include "blockworks/blockwindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include <algorithm>

#include "editor/gridview.h"
#include "rom/render.h"

namespace blockworks {

namespace {

// The area below the menu bar.
constexpr int kClientWidth = 312;
constexpr int kClientHeight = 194;
constexpr int kBlockViewSize = 48;
constexpr std::size_t kBlockStep = 4;
constexpr int kCaptionLeft = 56;
constexpr int kNumberLeft = 128;
constexpr int kSecondLine = 16;

QLabel* PlaceLabel(QWidget* parent, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

void SetNumber(QLabel* label, std::size_t number) {
  label->setText(QString::number(number));
  label->adjustSize();
}

}  // namespace

BlockWindow::BlockWindow()
    : EditorWindow(rom::BlockLayout(), QStringLiteral("Vanto Overworld Change Editor Part 2")) {
  move(388, 107);
  createControls();
  setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
  // Nothing inside takes the keyboard, so the window itself must.
  setFocusPolicy(Qt::StrongFocus);
  setFocus();
  // Undo and redo show the block they change.
  connect(&document(), &editor::TableDocument::entriesChanged, this, &BlockWindow::showChangedBlock);
}

BlockWindow::~BlockWindow() = default;

// The status line takes the bottom of the client area, below everything
// else, so that the block and the labels keep their places.
void BlockWindow::createControls() {
  auto* client = new QWidget;
  client->setFixedSize(kClientWidth, kClientHeight - statusBar()->sizeHint().height());

  blockView = createGridView(rom::BlockGrid(0), client);
  blockView->setFixedSize(kBlockViewSize, kBlockViewSize);
  blockView->move(0, 0);

  majorCaption = PlaceLabel(client, "Major Number", kCaptionLeft, 0);
  minorCaption = PlaceLabel(client, "Minor Number", kCaptionLeft, kSecondLine);
  // The numbers stand at their column unless the desktop font makes the
  // captions wider than the space left for them.
  const int numbersLeft =
      std::max(kNumberLeft, std::max(majorCaption->width(), minorCaption->width()) + kCaptionLeft + 4);
  majorNumberLabel = PlaceLabel(client, "9", numbersLeft, 0);
  minorNumberLabel = PlaceLabel(client, "0", numbersLeft, kSecondLine);
  setCentralWidget(client);
}

std::size_t BlockWindow::blockStart() const { return blockView->grid().origin; }

void BlockWindow::tableLoaded() { showBlock(kFirstBlockStart); }

void BlockWindow::keyPressEvent(QKeyEvent* event) {
  const std::size_t start = blockStart();
  if (romLoaded() && event->key() == Qt::Key_PageDown)
    showBlock(std::min(start + kBlockStep, kLastBlockStart));
  else if (romLoaded() && event->key() == Qt::Key_PageUp)
    showBlock(std::max(start, kFirstBlockStart + kBlockStep) - kBlockStep);
  EditorWindow::keyPressEvent(event);
}

void BlockWindow::showBlock(std::size_t start) {
  blockView->setOrigin(start);
  SetNumber(majorNumberLabel, start / 256);
  SetNumber(minorNumberLabel, start % 256);
}

// Edits are made on the block shown; only undo and redo reach others.
void BlockWindow::showChangedBlock(const std::vector<std::size_t>& positions) {
  if (positions.empty() || blockView->grid().CellOf(positions.front())) return;
  const std::size_t position = positions.front();
  if (position < kFirstBlockStart || position > kLastBlockStart + 3) return;
  showBlock(position - (position - kFirstBlockStart) % kBlockStep);
}

}  // namespace blockworks
