#include "blockworks/cd2frm.h"

#include <QCheckBox>
#include <QMenuBar>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "picker/addfrm.h"
#include "ui/canvasimage.h"
#include "ui/paintbox.h"

namespace blockworks {

namespace {

// The area below the menu bar.
constexpr int kClientWidth = 312;
constexpr int kClientHeight = 194;
constexpr int kPaintBoxSize = 48;
constexpr int kBlockStep = 4;
constexpr int kCaptionLeft = 56;
constexpr int kNumberLeft = 128;
constexpr int kSecondLine = 16;

// The tables as the data layer stores them: raw low bytes first.
enum Table { kLowTable = 0, kHighStream = 1 };

QLabel* PlaceLabel(QWidget* parent, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

void SetNumber(QLabel* label, int number) {
  label->setText(QString::number(number));
  label->adjustSize();
}

}  // namespace

TForm1::TForm1() : RomEditorWindow(rom::BlockLayout()) {
  setWindowTitle("Vanto Overworld Change Editor Part 2");
  move(388, 107);
  CreateControls();
  setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
  // Nothing inside takes the keyboard, so the window itself must.
  setFocusPolicy(Qt::StrongFocus);
  setFocus();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  auto* client = new QWidget;
  client->setFixedSize(kClientWidth, kClientHeight);

  PaintBox1 = new ui::PaintBox(client);
  PaintBox1->setFixedSize(kPaintBoxSize, kPaintBoxSize);
  PaintBox1->move(0, 0);
  PaintBox1->OnPaint = [this](QPainter& painter, const QRect& exposed) {
    // Only the block comes from the canvas; the rest of the box is window.
    painter.fillRect(exposed, palette().window());
    ui::PaintCanvas(painter, BlockCanvas, exposed.intersected(QRect(0, 0, kBlockPixels, kBlockPixels)));
  };
  PaintBox1->OnMouseDown = [this](Qt::MouseButton button, int x, int y) { PaintBox1MouseDown(button, x, y); };

  Label1 = PlaceLabel(client, "Major Number", kCaptionLeft, 0);
  Label2 = PlaceLabel(client, "Minor Number", kCaptionLeft, kSecondLine);
  // The numbers stand at their column unless the desktop font makes the
  // captions wider than the space left for them.
  const int numbersLeft = std::max(kNumberLeft, std::max(Label1->width(), Label2->width()) + kCaptionLeft + 4);
  Label3 = PlaceLabel(client, "9", numbersLeft, 0);
  Label4 = PlaceLabel(client, "0", numbersLeft, kSecondLine);
  setCentralWidget(client);
}

void TForm1::AdoptTables(const std::vector<rom::LoadedTable>& tables) {
  const auto& low = tables[kLowTable];
  const auto& high = tables[kHighStream];
  std::copy(low.entries.begin(), low.entries.end(), LowTable.begin());
  std::copy(high.entries.begin(), high.entries.end(), HighTable.begin());
  LowTableSize = low.consumedBytes;
  HighStreamSize = high.consumedBytes;
  BlockStart = kFirstBlockStart;
  DrawBlock();
  ShowBlockNumbers();
  PaintBox1->update();
}

std::vector<rom::Bytes> TForm1::TablesToSave() const {
  return {rom::Bytes(LowTable.begin(), LowTable.end()), rom::Bytes(HighTable.begin(), HighTable.end())};
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  FormKeyDown(event->key());
  RomEditorWindow::keyPressEvent(event);
}

// Before the first load there is no block to browse: the keys wait for one.
void TForm1::FormKeyDown(int key) {
  if (!RomLoaded) return;
  if (key == Qt::Key_PageDown)
    BlockStart = std::min(BlockStart + kBlockStep, kLastBlockStart);
  else if (key == Qt::Key_PageUp)
    BlockStart = std::max(BlockStart - kBlockStep, kFirstBlockStart);
  else
    return;
  ShowBlockNumbers();
  DrawBlock();
  PaintBox1->update();
}

void TForm1::ShowBlockNumbers() {
  SetNumber(Label3, BlockStart / 256);
  SetNumber(Label4, BlockStart % 256);
}

void TForm1::DrawBlock() {
  for (int q = 0; q < 4; ++q) DrawQuadrant(q % 2, q / 2);
}

void TForm1::DrawQuadrant(int column, int row) {
  const int p = BlockStart + column + 2 * row;
  rom::DrawTileEntry(BlockCanvas, column, row, rom::UnpackTileEntry(HighTable[p], LowTable[p]), Graphics);
}

// Quadrants beyond the block's 2 x 2 tiles are skipped: a 2 x 2 group never
// reaches into the next block.
void TForm1::PlaceQuadrant(int column, int row, const rom::TileEntry& entry) {
  if (column > 1 || row > 1) return;
  const int p = BlockStart + column + 2 * row;
  const rom::PackedEntry packed = rom::PackTileEntry(entry);
  HighTable[p] = packed.high;
  LowTable[p] = packed.low;
  DrawQuadrant(column, row);
  PaintBox1->update(8 * column, 8 * row, 8, 8);
}

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, int x, int y) {
  if (!RomLoaded || x < 0 || y < 0 || x >= kBlockPixels || y >= kBlockPixels) return;
  const int column = x / 8;
  const int row = y / 8;
  if (button != Qt::LeftButton) {
    const int p = BlockStart + column + 2 * row;
    Form2()->PickUpEntry(rom::UnpackTileEntry(HighTable[p], LowTable[p]));
    return;
  }
  const rom::TileEntry entry = Form2()->EntryToPlace();
  PlaceQuadrant(column, row, entry);
  if (Form2()->CheckBox3->isChecked()) {
    PlaceQuadrant(column, row + 1, entry);
    PlaceQuadrant(column + 1, row + 1, entry);
    PlaceQuadrant(column + 1, row, entry);
  }
}

}  // namespace blockworks
