#include "editor/gridview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cstdlib>

#include "ui/canvasimage.h"
#include "ui/paintbox.h"

namespace editor {

namespace {

constexpr int kCellPixels = 8;

// Rounds toward minus infinity, so that pixels left of or above the grid
// fall in cells -1, -2, ...
int FloorDiv(int value, int divisor) {
  const int quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

// The cells a straight line from `from` to `to` passes, both ends included
// (Bresenham), so that a fast drag leaves no gaps.
std::vector<rom::GridCell> CellsAlong(rom::GridCell from, rom::GridCell to) {
  std::vector<rom::GridCell> cells;
  const int dx = std::abs(to.column - from.column);
  const int dy = -std::abs(to.row - from.row);
  const int stepX = from.column < to.column ? 1 : -1;
  const int stepY = from.row < to.row ? 1 : -1;
  int error = dx + dy;
  rom::GridCell cell = from;
  for (;;) {
    cells.push_back(cell);
    if (cell == to) return cells;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      cell.column += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      cell.row += stepY;
    }
  }
}

// The cells a brush covers at `anchor`, in the order they are placed: the
// anchor, then for a 2 x 2 group the cell below, below right and right.
std::vector<rom::GridCell> BrushCells(rom::GridCell anchor, bool paint2x2) {
  if (!paint2x2) return {anchor};
  return {anchor,
          {anchor.column, anchor.row + 1},
          {anchor.column + 1, anchor.row + 1},
          {anchor.column + 1, anchor.row}};
}

}  // namespace

GridView::GridView(TableDocument& document, const rom::GraphicsSet& graphics, rom::EntryGrid grid, QWidget* parent)
    : QWidget(parent),
      document_(document),
      graphics_(graphics),
      grid_(grid),
      canvas_(kCellPixels * grid.columns, kCellPixels * grid.rows) {
  // Every pixel is painted, so erasing first would only flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&document_, &TableDocument::entriesChanged, this, &GridView::redrawEntries);
  connect(&document_, &TableDocument::tableReplaced, this, &GridView::redrawAll);
}

QSize GridView::sizeHint() const { return minimumSize(); }

void GridView::setOrigin(std::size_t origin) {
  grid_.origin = origin;
  redrawAll();
}

rom::GridCell GridView::cellUnder(QPoint pixel) const {
  return {FloorDiv(pixel.x(), kCellPixels), FloorDiv(pixel.y(), kCellPixels)};
}

QRect GridView::cellRect(rom::GridCell cell) const {
  return {kCellPixels * cell.column, kCellPixels * cell.row, kCellPixels, kCellPixels};
}

void GridView::redrawAll() {
  rom::DrawGrid(canvas_, document_.table(), grid_, graphics_);
  update();
}

void GridView::redrawEntries(const std::vector<std::size_t>& positions) {
  for (const std::size_t position : positions) {
    const auto cell = grid_.CellOf(position);
    if (!cell) continue;
    rom::DrawGridCell(canvas_, document_.table(), grid_, *cell, graphics_);
    update(cellRect(*cell));
  }
}

void GridView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect gridArea(0, 0, canvas_.Width(), canvas_.Height());
  // Where the widget is larger than the grid it shows the window behind.
  if (!gridArea.contains(event->rect())) painter.fillRect(event->rect(), palette().window());
  ui::PaintCanvas(painter, canvas_, event->rect());
}

void GridView::mousePressEvent(QMouseEvent* event) {
  if (!document_.isLoaded() || stroking_) return;
  const rom::GridCell cell = cellUnder(ui::PixelAt(event->position()));
  if (event->button() == Qt::LeftButton) {
    beginStroke(cell);
  } else if (grid_.Contains(cell) && pickedUp) {
    pickedUp(rom::UnpackTileEntry(document_.table().At(grid_.PositionOf(cell))));
  }
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  if (!stroking_) return;
  const rom::GridCell cell = cellUnder(ui::PixelAt(event->position()));
  if (cell == lastCell_) return;
  paintAlong(lastCell_, cell);
  lastCell_ = cell;
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !stroking_) return;
  stroking_ = false;
  strokeCells_.clear();
  document_.endStroke();
}

void GridView::beginStroke(rom::GridCell cell) {
  stroking_ = true;
  strokeBrush_ = brushSource ? brushSource() : Brush{};
  strokeCells_.clear();
  lastCell_ = cell;
  document_.beginStroke();
  placeBrushAt(cell);
}

void GridView::paintAlong(rom::GridCell from, rom::GridCell to) {
  for (const rom::GridCell cell : CellsAlong(from, to)) placeBrushAt(cell);
}

// Only a pointer on the grid places anything; the parts of a 2 x 2 group
// beyond the grid's last column or row are left out, never wrapped.
void GridView::placeBrushAt(rom::GridCell anchor) {
  if (!grid_.Contains(anchor) || !strokeCells_.insert({anchor.column, anchor.row}).second) return;
  std::vector<std::size_t> positions;
  for (const rom::GridCell cell : BrushCells(anchor, strokeBrush_.paint2x2))
    if (grid_.Contains(cell)) positions.push_back(grid_.PositionOf(cell));
  document_.place(positions, rom::PackTileEntryWord(strokeBrush_.entry));
}

}  // namespace editor
