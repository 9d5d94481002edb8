/*
 * Holds the map as two byte planes and a full-size canvas drawn from them, and edits both by
 * mouse. A load comes in through AdoptTables, which redraws the canvas; PaintBox1 paints from that
 * canvas alone. A left click goes through PaintBox1MouseDown to PlaceCell, which changes planes,
 * canvas and screen together, and TablesToSave hands the planes back.
 */
#include "mapworks/ovrfrm.h"

#include <QCheckBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "picker/addfrm.h"
#include "ui/canvasimage.h"
#include "ui/paintbox.h"

namespace mapworks {

namespace {

constexpr int kWindowWidth = 280;
constexpr int kWindowMaxHeight = kMapHeight + 8;
// Three 8-pixel cells a step.
constexpr int kScrollIncrement = 24;

// The planes as the data layer stores them: low bytes first.
enum Plane { kLowPlane = 0, kHighPlane = 1 };

}  // namespace

TForm1::TForm1() : RomEditorWindow(rom::MapLayout()) {
  setWindowTitle("Vanto Overworld Editor");
  move(388, 108);

  PaintBox1 = new ui::PaintBox;
  PaintBox1->setFixedSize(kMapWidth, kMapHeight);
  PaintBox1->OnPaint = [this](QPainter& painter, const QRect& exposed) {
    ui::PaintCanvas(painter, MapCanvas, exposed);
  };
  PaintBox1->OnMouseDown = [this](Qt::MouseButton button, int x, int y) { PaintBox1MouseDown(button, x, y); };

  ScrollBox = new QScrollArea;
  ScrollBox->setFrameShape(QFrame::NoFrame);
  ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The scroll area takes ownership of the paint box, as the window does of the scroll area below.
  ScrollBox->setWidget(PaintBox1);
  ScrollBox->verticalScrollBar()->setSingleStep(kScrollIncrement);
  ScrollBox->horizontalScrollBar()->setSingleStep(kScrollIncrement);
  setCentralWidget(ScrollBox);

  // Only the height may change, and never beyond the map's.
  setFixedWidth(kWindowWidth);
  setMaximumHeight(kWindowMaxHeight);
  resize(kWindowWidth, 855);
}

TForm1::~TForm1() = default;

// Each table must hold at most 32 * 256 = 8192 entries: the copies run to the table's end. The
// canvas is drawn before the update, since painting reads only the canvas.
void TForm1::AdoptTables(const std::vector<rom::LoadedTable>& tables) {
  const auto& low = tables[kLowPlane];
  const auto& high = tables[kHighPlane];
  std::copy(low.entries.begin(), low.entries.end(), MapLowBytes.begin());
  std::copy(high.entries.begin(), high.entries.end(), MapHighBytes.begin());
  LowStreamSize = low.consumedBytes;
  HighStreamSize = high.consumedBytes;
  DrawMap();
  PaintBox1->update();
}

// The same order as AdoptTables reads: low plane first.
std::vector<rom::Bytes> TForm1::TablesToSave() const {
  return {rom::Bytes(MapLowBytes.begin(), MapLowBytes.end()), rom::Bytes(MapHighBytes.begin(), MapHighBytes.end())};
}

void TForm1::DrawMap() {
  for (int row = 0; row < kMapRows; ++row)
    for (int column = 0; column < kMapColumns; ++column) DrawCell(column, row);
}

// Draws to the canvas only; the caller asks for the repaint. Column 5 of row 2 is entry 2 * 32 + 5
// = 69.
void TForm1::DrawCell(int column, int row) {
  const int n = row * kMapColumns + column;
  rom::DrawTileEntry(MapCanvas, column, row, rom::UnpackTileEntry(MapHighBytes[n], MapLowBytes[n]), Graphics);
}

// Cells beyond the map's last column or row are skipped: a 2 x 2 group at
// the edge never wraps into the next row.
void TForm1::PlaceCell(int column, int row, const rom::TileEntry& entry) {
  if (column < 0 || row < 0 || column >= kMapColumns || row >= kMapRows) return;
  const int n = row * kMapColumns + column;
  const rom::PackedEntry packed = rom::PackTileEntry(entry);
  MapHighBytes[n] = packed.high;
  MapLowBytes[n] = packed.low;
  DrawCell(column, row);
  PaintBox1->update(8 * column, 8 * row, 8, 8);
}

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, int x, int y) {
  if (!RomLoaded || x < 0 || y < 0 || x >= kMapWidth || y >= kMapHeight) return;
  const int column = x / 8;
  const int row = y / 8;
  if (button != Qt::LeftButton) {
    const int n = row * kMapColumns + column;
    Form2()->PickUpEntry(rom::UnpackTileEntry(MapHighBytes[n], MapLowBytes[n]));
    return;
  }
  const rom::TileEntry entry = Form2()->EntryToPlace();
  PlaceCell(column, row, entry);
  if (Form2()->CheckBox3->isChecked()) {
    // The clicked cell is the group's top left; at column 31 only the cells in that column are
    // placed.
    PlaceCell(column, row + 1, entry);
    PlaceCell(column + 1, row + 1, entry);
    PlaceCell(column + 1, row, entry);
  }
}

}  // namespace mapworks
