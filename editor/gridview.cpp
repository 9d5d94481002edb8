#include "editor/gridview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "editor/finduses.h"
#include "rom/palette.h"
#include "rom/tiles.h"
#include "ui/canvasimage.h"
#include "ui/paintbox.h"

namespace editor {

namespace {

using rom::kTilePixels;
constexpr int kScrollStep = 24;  // canvas pixels a scroll bar's arrow moves

}  // namespace

GridView::GridView(TableDocument& document, const rom::TilesAndPalettes& graphics, rom::EntryGrid grid, QWidget* parent)
    : ui::ZoomView(parent), document_(document), graphics_(graphics), grid_(grid) {
  // Without a canvas the view paints its area black, as a blank canvas is.
  setCanvas(nullptr, {kTilePixels * grid.columns, kTilePixels * grid.rows});
  setGridCells(kTilePixels, 2);
  setScrollStep(kScrollStep);
  viewport()->setMouseTracking(true);
  connect(&document_, &TableDocument::entriesChanged, this, &GridView::redrawEntries);
  connect(&document_, &TableDocument::tableReplaced, this, &GridView::redrawAll);
  connect(this, &ZoomView::zoomChanged, this, &GridView::refreshOutline);
}

GridView::~GridView() { takeEveryMove(false); }

void GridView::setTool(Tool* tool) {
  tool_ = tool;
  refreshOutline();
}

void GridView::setTableWindows(std::vector<rom::EntryGrid> windows) { tableWindows_ = std::move(windows); }

std::vector<rom::EntryGrid> GridView::tableWindows() const {
  return tableWindows_.empty() ? std::vector<rom::EntryGrid>{grid_} : tableWindows_;
}

StampBrush GridView::brush() const { return brushSource ? brushSource() : StampBrush{}; }

const rom::PixelCanvas& GridView::canvas() const {
  if (!canvas_) canvas_.emplace(kTilePixels * grid_.columns, kTilePixels * grid_.rows);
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
  drawRows(ui::FloorDiv(top, kTilePixels), ui::FloorDiv(bottom, kTilePixels) + 1);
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

// The selection names cells of the old window, so it goes.
void GridView::setOrigin(std::size_t origin) {
  if (origin != grid_.origin) setSelection(std::nullopt);
  grid_.origin = origin;
  redrawAll();
}

rom::GridCell GridView::cellUnder(QPoint pixel) const {
  const QPoint canvasPixel = canvasPixelAt(pixel);
  return {ui::FloorDiv(canvasPixel.x(), kTilePixels), ui::FloorDiv(canvasPixel.y(), kTilePixels)};
}

std::optional<std::size_t> GridView::hoveredEntry() const {
  if (!hovered_ || !document_.isLoaded() || !grid_.Contains(*hovered_)) return std::nullopt;
  return grid_.PositionOf(*hovered_);
}

QRect GridView::canvasRectOf(const rom::CellRect& cells) {
  return {kTilePixels * cells.column, kTilePixels * cells.row, kTilePixels * cells.columns, kTilePixels * cells.rows};
}

// The cells' bounds first: a fill's or a paste's thousands of cells would
// otherwise make as many rectangles.
QRect GridView::canvasRectOf(const std::vector<rom::GridCell>& cells) {
  if (cells.empty()) return {};
  int left = cells.front().column, right = left, top = cells.front().row, bottom = top;
  for (const rom::GridCell cell : cells) {
    left = std::min(left, cell.column);
    right = std::max(right, cell.column);
    top = std::min(top, cell.row);
    bottom = std::max(bottom, cell.row);
  }
  return canvasRectOf(rom::CellRect::Spanning({left, top}, {right, bottom}));
}

// Every row is drawn again when next painted or asked for.
void GridView::redrawAll() {
  drawnCanvas();
  rowDrawn_.assign(static_cast<std::size_t>(std::max(grid_.rows, 0)), false);
  viewport()->update();
  refreshOutline();
}

// One repaint of the area around all the changed cells: a fill can change
// thousands, and a region of as many rectangles costs more than it saves.
void GridView::redrawEntries(const std::vector<std::size_t>& positions) {
  const std::vector<rom::GridCell> changed = cellsShowing(positions);
  for (const rom::GridCell cell : changed) {
    // A row not drawn yet gets the change with the rest of it.
    const auto row = static_cast<std::size_t>(cell.row);
    if (row < rowDrawn_.size() && rowDrawn_[row])
      rom::DrawGridCell(drawnCanvas(), document_.table(), grid_, cell, graphics_);
  }
  if (!changed.empty()) updateCanvasRect(canvasRectOf(changed));
  // What a click would do may have changed with the entries; during a
  // gesture the pointer's next move or the release works it out anyway.
  if (!gestureTool_) refreshOutline();
}

// A few positions are each turned into a cell; many (a fill, a paste) are
// marked and found by walking the grid's cells, which spares a division
// for each.
std::vector<rom::GridCell> GridView::cellsShowing(const std::vector<std::size_t>& positions) const {
  constexpr std::size_t kFew = 64;
  std::vector<rom::GridCell> cells;
  if (positions.size() <= kFew) {
    for (const std::size_t position : positions)
      if (const auto cell = grid_.CellOf(position)) cells.push_back(*cell);
    return cells;
  }
  std::vector<std::uint8_t> marked(document_.table().Size(), 0);
  for (const std::size_t position : positions)
    if (position < marked.size()) marked[position] = 1;
  cells.reserve(positions.size());
  for (int row = 0; row < grid_.rows; ++row) {
    const std::size_t rowStart = grid_.PositionOf({0, row});
    const std::size_t columns =
        std::min(static_cast<std::size_t>(grid_.columns), marked.size() - std::min(rowStart, marked.size()));
    for (std::size_t column = 0; column < columns; ++column)
      if (marked[rowStart + column]) cells.push_back({static_cast<int>(column), row});
  }
  return cells;
}

// Only the outline's old and new cells are repainted.
void GridView::refreshOutline() {
  hovered_ = pointer_ ? std::optional(cellUnder(*pointer_)) : std::nullopt;
  ToolHover hover;
  if (hovered_ && document_.isLoaded() && tool_) hover = tool_->hover(*this, *hovered_);
  if (hover.cells != hover_.cells || hover.preview != hover_.preview) {
    updateCanvasRect(canvasRectOf(hover_.cells));
    hover_ = std::move(hover);
    updateCanvasRect(canvasRectOf(hover_.cells));
  }
  if (hoveredEntry() == hoveredEntry_) return;
  hoveredEntry_ = hoveredEntry();
  emit hoveredEntryChanged(hoveredEntry_);
}

void GridView::pointerAt(std::optional<QPoint> pixel) {
  pointer_ = pixel;
  refreshOutline();
}

void GridView::setSelection(std::optional<rom::CellRect> selection) {
  if (selection) {
    *selection = selection->Intersected(rom::CellRect::Of(grid_));
    if (selection->Empty()) selection.reset();
  }
  if (selection == selection_) return;
  // The ring is drawn on the cells just inside the selection's edge.
  if (selection_) updateCanvasRect(canvasRectOf(*selection_));
  selection_ = selection;
  if (selection_) updateCanvasRect(canvasRectOf(*selection_));
  refreshOutline();
  emit selectionChanged(selection_);
}

std::vector<std::size_t> GridView::selectedEntries() const {
  std::vector<std::size_t> entries;
  if (selection_)
    for (const rom::GridCell cell : rom::CellsOf(*selection_)) entries.push_back(grid_.PositionOf(cell));
  return entries;
}

void GridView::setMarkedEntries(std::vector<std::size_t> entries, std::optional<std::size_t> current) {
  updateCanvasRect(canvasRectOf(markedCells()));
  marked_ = std::move(entries);
  currentMark_ = current;
  updateCanvasRect(canvasRectOf(markedCells()));
}

std::vector<rom::GridCell> GridView::markedCells() const {
  std::vector<rom::GridCell> cells;
  for (const std::size_t entry : marked_)
    if (const auto cell = grid_.CellOf(entry)) cells.push_back(*cell);
  return cells;
}

void GridView::revealCell(rom::GridCell cell) {
  const QRect shown = viewportRectOf(canvasRectOf(rom::CellRect{cell.column, cell.row, 1, 1}));
  const QRect port = viewport()->rect();
  const auto scrollBy = [](QScrollBar* bar, int low, int high, int portLow, int portHigh) {
    if (low < portLow)
      bar->setValue(bar->value() - (portLow - low));
    else if (high > portHigh)
      bar->setValue(bar->value() + std::min(high - portHigh, low - portLow));
  };
  scrollBy(horizontalScrollBar(), shown.left(), shown.right(), port.left(), port.right());
  scrollBy(verticalScrollBar(), shown.top(), shown.bottom(), port.top(), port.bottom());
}

void GridView::setCleanImage(const CleanImage* clean) {
  clean_ = clean;
  connect(clean, &CleanImage::marksChanged, viewport(), qOverload<>(&QWidget::update));
}

void GridView::paintOverlay(QPainter& painter) {
  paintChangeMarks(painter);
  paintMarks(painter);
  paintPreview(painter);
  paintSelection(painter);
  if (!hover_.cells.empty()) paintOutline(painter, canvasRectOf(hover_.cells));
  if (shownCell_) paintOutline(painter, shownCellRect());
}

void GridView::paintPreview(QPainter& painter) const {
  if (hover_.preview.size() != hover_.cells.size()) return;
  rom::PixelCanvas tile(kTilePixels, kTilePixels);
  for (std::size_t i = 0; i < hover_.cells.size(); ++i) {
    rom::DrawTileEntry(tile, 0, 0, rom::UnpackTileEntry(hover_.preview[i]), graphics_);
    const QRect cell = canvasRectOf(rom::CellRect{hover_.cells[i].column, hover_.cells[i].row, 1, 1});
    ui::PaintCanvasZoomed(painter, tile, QRect(0, 0, kTilePixels, kTilePixels), zoom(), viewportRectOf(cell).topLeft());
  }
}

// Marked cells are tinted, the current one ringed as well. Only the marks
// in sight are painted: a search can mark the whole map.
void GridView::paintMarks(QPainter& painter) const {
  const QRect visible = visibleCanvasRect();
  for (const rom::GridCell cell : markedCells()) {
    const QRect area = canvasRectOf(rom::CellRect{cell.column, cell.row, 1, 1});
    if (area.intersects(visible)) painter.fillRect(viewportRectOf(area), FoundTint());
  }
  const std::optional<rom::GridCell> current = currentMark_ ? grid_.CellOf(*currentMark_) : std::nullopt;
  if (current) paintOutline(painter, canvasRectOf(rom::CellRect{current->column, current->row, 1, 1}));
}

// Dashes of black and white, unlike the hover's solid ring, so that the two
// never look alike where they meet.
void GridView::paintSelection(QPainter& painter) const {
  if (!selection_) return;
  const QRect area = viewportRectOf(canvasRectOf(*selection_)).adjusted(0, 0, -1, -1);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRect(area);
  QPen dashes(Qt::black, 1, Qt::CustomDashLine);
  dashes.setDashPattern({4, 4});
  painter.setPen(dashes);
  painter.drawRect(area);
  painter.drawRect(area.adjusted(1, 1, -1, -1));
  painter.restore();
}

// The marks of changed cells, under everything else the overlay shows.
void GridView::paintChangeMarks(QPainter& painter) const {
  if (!clean_ || !clean_->marksShown() || !drawn_) return;
  const QColor colour = QColor::fromRgb(rom::MarkColour(graphics_.palettes));
  const QRect visible = visibleCanvasRect();
  const rom::CellRect shown = rom::CellRect::Spanning(
      {ui::FloorDiv(visible.left(), kTilePixels), ui::FloorDiv(visible.top(), kTilePixels)},
      {ui::FloorDiv(visible.right(), kTilePixels), ui::FloorDiv(visible.bottom(), kTilePixels)});
  for (const rom::GridCell cell : rom::CellsOf(shown.Intersected(rom::CellRect::Of(grid_))))
    if (clean_->marked(grid_.PositionOf(cell)))
      paintMark(painter, canvasRectOf(rom::CellRect{cell.column, cell.row, 1, 1}), colour);
}

// A ring a little outside the cell, so that it shows beside the hover's.
QRect GridView::shownCellRect() const {
  return canvasRectOf(rom::CellRect{shownCell_->column, shownCell_->row, 1, 1}).adjusted(-2, -2, 2, 2);
}

void GridView::showEntry(std::size_t position) {
  const auto cell = grid_.CellOf(position);
  if (!cell) return;
  centreOn(QPoint(kTilePixels * cell->column + kTilePixels / 2, kTilePixels * cell->row + kTilePixels / 2));
  if (shownCell_) updateCanvasRect(shownCellRect());
  shownCell_ = cell;
  updateCanvasRect(shownCellRect());
  if (!shownCellTimer_) {
    shownCellTimer_ = new QTimer(this);
    shownCellTimer_->setSingleShot(true);
    connect(shownCellTimer_, &QTimer::timeout, this, [this] {
      if (shownCell_) updateCanvasRect(shownCellRect());
      shownCell_.reset();
    });
  }
  shownCellTimer_->start(kShownCellMilliseconds);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  const QPoint pixel = ui::PixelAt(event->position());
  pointerAt(pixel);
  if (!document_.isLoaded() || gestureTool_) return;
  const rom::GridCell cell = cellUnder(pixel);
  if (event->button() != Qt::LeftButton) {
    if (grid_.Contains(cell) && pickedUp) pickedUp(rom::UnpackTileEntry(document_.table().At(grid_.PositionOf(cell))));
    return;
  }
  if (!tool_) return;
  gestureTool_ = tool_;
  lastCell_ = cell;
  takeEveryMove(true);
  setEdgeScrolling(gestureTool_->followsPastEdges());
  gestureTool_->press(*this, cell, event->modifiers());
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pixel = ui::PixelAt(event->position());
  pointerAt(pixel);
  if (!gestureTool_) return;
  const rom::GridCell cell = cellUnder(pixel);
  if (cell == lastCell_) return;
  gestureTool_->drag(*this, lastCell_, cell);
  lastCell_ = cell;
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !gestureTool_) return;
  endGesture(cellUnder(ui::PixelAt(event->position())));
}

void GridView::endGesture(rom::GridCell cell) {
  Tool* const tool = gestureTool_;
  gestureTool_ = nullptr;
  takeEveryMove(false);
  setEdgeScrolling(false);
  tool->release(*this, cell);
  refreshOutline();
}

void GridView::pointerLeft() { pointerAt(std::nullopt); }

void GridView::scrollContentsBy(int dx, int dy) {
  ZoomView::scrollContentsBy(dx, dy);
  refreshOutline();
}

// Where the platform merges mouse moves that come faster than they are
// handled (X11), a fast or a held-up drag would reach the view as a few
// long jumps and lose the turns of its path between them.
void GridView::takeEveryMove(bool every) {
  if (every && !movesWereMerged_) {
    movesWereMerged_ = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  } else if (!every && movesWereMerged_) {
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, *movesWereMerged_);
    movesWereMerged_.reset();
  }
}

}  // namespace editor
