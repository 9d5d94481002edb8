#include "editor/gridview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

#include "rom/palette.h"
#include "ui/paintbox.h"

namespace editor {

namespace {

constexpr int kCellPixels = 8;
constexpr int kScrollStep = 24;  // canvas pixels a scroll bar's arrow moves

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

// The cells a brush changes at `anchor`, in the order they are placed: the
// anchor, then for a 2 x 2 group the cell below, below right and right.
// Only an anchor on the grid places anything; the parts of a group beyond
// the grid's last column or row are left out, never wrapped.
std::vector<rom::GridCell> BrushCells(const rom::EntryGrid& grid, rom::GridCell anchor, bool paint2x2) {
  if (!grid.Contains(anchor)) return {};
  std::vector<rom::GridCell> group{anchor};
  if (paint2x2)
    group.insert(
        group.end(),
        {{anchor.column, anchor.row + 1}, {anchor.column + 1, anchor.row + 1}, {anchor.column + 1, anchor.row}});
  std::vector<rom::GridCell> cells;
  std::copy_if(group.begin(), group.end(), std::back_inserter(cells),
               [&](rom::GridCell cell) { return grid.Contains(cell); });
  return cells;
}

}  // namespace

GridView::GridView(TableDocument& document, const rom::GraphicsSet& graphics, rom::EntryGrid grid, QWidget* parent)
    : ui::ZoomView(parent), document_(document), graphics_(graphics), grid_(grid) {
  // Without a canvas the view paints its area black, as a blank canvas is.
  setCanvas(nullptr, {kCellPixels * grid.columns, kCellPixels * grid.rows});
  setGridCells(kCellPixels, 2);
  setScrollStep(kScrollStep);
  viewport()->setMouseTracking(true);
  connect(&document_, &TableDocument::entriesChanged, this, &GridView::redrawEntries);
  connect(&document_, &TableDocument::tableReplaced, this, &GridView::redrawAll);
  connect(this, &ZoomView::zoomChanged, this, &GridView::refreshOutline);
}

const rom::PixelCanvas& GridView::canvas() const {
  if (!canvas_) canvas_.emplace(kCellPixels * grid_.columns, kCellPixels * grid_.rows);
  drawRows(0, grid_.rows);
  return *canvas_;
}

void GridView::drawRows(int first, int end) const {
  if (!drawn_) return;
  const int last = std::min(end, grid_.rows);
  for (int row = std::max(first, 0); row < last;) {
    // Each run of rows not drawn yet, in one go.
    int runEnd = row;
    while (runEnd < last && !rowDrawn_[static_cast<std::size_t>(runEnd)]) {
      rowDrawn_[static_cast<std::size_t>(runEnd++)] = true;
    }
    if (runEnd > row) rom::DrawGridRows(*canvas_, document_.table(), grid_, row, runEnd, graphics_);
    row = runEnd + 1;
  }
}

// The rows of cells the exposed part shows are drawn first.
void GridView::paintEvent(QPaintEvent* event) {
  const QRect exposed = event->rect();
  const int top = canvasPixelAt(exposed.topLeft()).y();
  const int bottom = canvasPixelAt(exposed.bottomRight()).y();
  drawRows(ui::FloorDiv(top, kCellPixels), ui::FloorDiv(bottom, kCellPixels) + 1);
  ui::ZoomView::paintEvent(event);
}

// The view shows the canvas from its first drawing on; a canvas only asked
// for is blank, as black as the view shows it.
rom::PixelCanvas& GridView::drawnCanvas() {
  if (!drawn_) {
    canvas();
    setCanvas(&*canvas_, {canvas_->Width(), canvas_->Height()});
    drawn_ = true;
  }
  return *canvas_;
}

void GridView::setOrigin(std::size_t origin) {
  grid_.origin = origin;
  redrawAll();
}

rom::GridCell GridView::cellUnder(QPoint pixel) const {
  const QPoint canvasPixel = canvasPixelAt(pixel);
  return {ui::FloorDiv(canvasPixel.x(), kCellPixels), ui::FloorDiv(canvasPixel.y(), kCellPixels)};
}

std::optional<std::size_t> GridView::hoveredEntry() const {
  if (!hovered_ || !document_.isLoaded() || !grid_.Contains(*hovered_)) return std::nullopt;
  return grid_.PositionOf(*hovered_);
}

QRect GridView::canvasRectOf(const std::vector<rom::GridCell>& cells) const {
  QRect area;
  for (const rom::GridCell cell : cells)
    area |= QRect(kCellPixels * cell.column, kCellPixels * cell.row, kCellPixels, kCellPixels);
  return area;
}

// Every row is drawn again when next painted or asked for.
void GridView::redrawAll() {
  drawnCanvas();
  rowDrawn_.assign(static_cast<std::size_t>(std::max(grid_.rows, 0)), false);
  viewport()->update();
  refreshOutline();
}

void GridView::redrawEntries(const std::vector<std::size_t>& positions) {
  for (const std::size_t position : positions) {
    const auto cell = grid_.CellOf(position);
    if (!cell) continue;
    // A row not drawn yet gets the change with the rest of it.
    const auto row = static_cast<std::size_t>(cell->row);
    if (row < rowDrawn_.size() && rowDrawn_[row]) {
      rom::DrawGridCell(drawnCanvas(), document_.table(), grid_, *cell, graphics_);
    }
    updateCanvasRect(canvasRectOf({*cell}));
  }
}

// Only the outline's old and new cells are repainted.
void GridView::refreshOutline() {
  hovered_ = pointer_ ? std::optional(cellUnder(*pointer_)) : std::nullopt;
  std::vector<rom::GridCell> outlined;
  if (hovered_ && document_.isLoaded()) outlined = BrushCells(grid_, *hovered_, brushSource && brushSource().paint2x2);
  if (outlined != outlined_) {
    updateCanvasRect(canvasRectOf(outlined_));
    outlined_ = std::move(outlined);
    updateCanvasRect(canvasRectOf(outlined_));
  }
  if (hoveredEntry() == hoveredEntry_) return;
  hoveredEntry_ = hoveredEntry();
  emit hoveredEntryChanged(hoveredEntry_);
}

void GridView::pointerAt(std::optional<QPoint> pixel) {
  pointer_ = pixel;
  refreshOutline();
}

void GridView::setCleanImage(const CleanImage* clean) {
  clean_ = clean;
  connect(clean, &CleanImage::marksChanged, viewport(), qOverload<>(&QWidget::update));
}

// The marks of changed cells under the pointer's outline.
void GridView::paintOverlay(QPainter& painter) {
  if (clean_ && clean_->marksShown() && drawn_) {
    const QColor colour = QColor::fromRgb(rom::MarkColour(graphics_.palettes));
    const QRect visible = visibleCanvasRect();
    for (int row = std::max(0, visible.top() / 8); row <= std::min(grid_.rows - 1, visible.bottom() / 8); ++row) {
      for (int column = std::max(0, visible.left() / 8); column <= std::min(grid_.columns - 1, visible.right() / 8);
           ++column) {
        if (clean_->marked(grid_.PositionOf({column, row})))
          paintMark(painter, QRect(8 * column, 8 * row, 8, 8), colour);
      }
    }
  }
  if (!outlined_.empty()) paintOutline(painter, canvasRectOf(outlined_));
  if (shownCell_) paintOutline(painter, canvasRectOf({*shownCell_}).adjusted(-2, -2, 2, 2));
}

void GridView::showEntry(std::size_t position) {
  const auto cell = grid_.CellOf(position);
  if (!cell) return;
  centreOn(QPoint(kCellPixels * cell->column + kCellPixels / 2, kCellPixels * cell->row + kCellPixels / 2));
  if (shownCell_) updateCanvasRect(canvasRectOf({*shownCell_}).adjusted(-2, -2, 2, 2));
  shownCell_ = cell;
  updateCanvasRect(canvasRectOf({*cell}).adjusted(-2, -2, 2, 2));
  if (!shownCellTimer_) {
    shownCellTimer_ = new QTimer(this);
    shownCellTimer_->setSingleShot(true);
    connect(shownCellTimer_, &QTimer::timeout, this, [this] {
      if (shownCell_) updateCanvasRect(canvasRectOf({*shownCell_}).adjusted(-2, -2, 2, 2));
      shownCell_.reset();
    });
  }
  shownCellTimer_->start(kShownCellMilliseconds);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  const QPoint pixel = ui::PixelAt(event->position());
  pointerAt(pixel);
  if (!document_.isLoaded() || stroking_) return;
  const rom::GridCell cell = cellUnder(pixel);
  if (event->button() == Qt::LeftButton) {
    if (!mayPlace || mayPlace()) beginStroke(cell);
  } else if (grid_.Contains(cell) && pickedUp) {
    pickedUp(rom::UnpackTileEntry(document_.table().At(grid_.PositionOf(cell))));
  }
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pixel = ui::PixelAt(event->position());
  pointerAt(pixel);
  if (!stroking_) return;
  const rom::GridCell cell = cellUnder(pixel);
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

void GridView::pointerLeft() { pointerAt(std::nullopt); }

void GridView::scrollContentsBy(int dx, int dy) {
  ZoomView::scrollContentsBy(dx, dy);
  refreshOutline();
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

void GridView::placeBrushAt(rom::GridCell anchor) {
  if (!grid_.Contains(anchor) || !strokeCells_.insert({anchor.column, anchor.row}).second) return;
  std::vector<std::size_t> positions;
  for (const rom::GridCell cell : BrushCells(grid_, anchor, strokeBrush_.paint2x2))
    positions.push_back(grid_.PositionOf(cell));
  document_.place(positions, rom::PackTileEntryWord(strokeBrush_.entry));
}

}  // namespace editor
