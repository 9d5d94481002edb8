/*
 * Shows all blocks in one square picture and reports which one the pointer presses or hovers over.
 * The tiles live in canvas_, rendered whole at construction and when the table is replaced, and
 * patched tile by tile when entries change. Found quadrants, change marks and the current block's
 * outline are never drawn into the canvas: paintOverlay lays them on top, so the setters only
 * request repaints. Mouse positions go through entryUnder, which turns a pixel into a table entry.
 */
#include "blockworks/blockoverview.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>

#include "editor/finduses.h"
#include "rom/blocks.h"
#include "rom/palette.h"
#include "rom/render.h"
#include "ui/paintbox.h"

namespace blockworks {

namespace {

using rom::kBlockPixels;
using rom::kTilePixels;
constexpr int kOverviewPixels = kBlockPixels * rom::kBlockGridColumns;  // 256
constexpr int kOutlineWidth = 2;
// Column and row of each quadrant within its block: top left, top right, bottom left, bottom
// right.
constexpr std::array<rom::GridCell, rom::kEntriesPerBlock> kQuadrants{
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}}};  // the current block's light and dark rings

// Blocks run left to right, then down: number kBlockGridColumns starts the second row.
QRect BlockRect(int block) {
  return {kBlockPixels * (block % rom::kBlockGridColumns), kBlockPixels * (block / rom::kBlockGridColumns),
          kBlockPixels, kBlockPixels};
}

}  // namespace

BlockOverview::BlockOverview(const editor::TableDocument& document, const rom::TilesAndPalettes& graphics,
                             QWidget* parent)
    : ui::ZoomView(parent),
      document_(document),
      graphics_(graphics),
      canvas_(rom::RenderBlocks(document.table(), graphics)) {
  // The view is given the address of canvas_, so later redraws change that same object.
  setCanvas(&canvas_, {kOverviewPixels, kOverviewPixels});
  setGridCells(kTilePixels, rom::kBlockTiles);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, moves would arrive only while a button is held, and hovering would go
  // unnoticed.
  viewport()->setMouseTracking(true);
  connect(&document_, &editor::TableDocument::entriesChanged, this, &BlockOverview::redrawEntries);
  connect(&document_, &editor::TableDocument::tableReplaced, this, &BlockOverview::redrawAll);
}

// Both rectangles are updated, the old one to lose the outline and the new one to gain it.
void BlockOverview::setCurrentBlock(int block) {
  if (block == currentBlock_) return;
  updateCanvasRect(BlockRect(currentBlock_));
  currentBlock_ = block;
  updateCanvasRect(BlockRect(currentBlock_));
}

std::optional<std::size_t> BlockOverview::entryUnder(QPoint pixel) const {
  const QPoint canvasPixel = canvasPixelAt(pixel);
  // Tested before dividing: -1 / kTilePixels rounds to 0 and would pass for the first column.
  // Pixel 255 is the last one inside.
  if (!QRect(0, 0, kOverviewPixels, kOverviewPixels).contains(canvasPixel)) return std::nullopt;
  return rom::BlockOverviewEntry({canvasPixel.x() / kTilePixels, canvasPixel.y() / kTilePixels});
}

void BlockOverview::redrawAll() {
  canvas_ = rom::RenderBlocks(document_.table(), graphics_);
  viewport()->update();
}

void BlockOverview::redrawEntries(const std::vector<std::size_t>& positions) {
  for (const std::size_t position : positions) {
    // Entries outside the blocks have no place in this picture; the dereference of BlockOf below
    // relies on this check.
    if (!rom::BlockOf(position)) continue;
    const rom::GridCell cell = rom::BlockOverviewCell(position);
    rom::DrawTileEntry(canvas_, cell.column, cell.row, rom::UnpackTileEntry(document_.table().At(position)), graphics_);
    // The block's mark may come or go with it.
    updateCanvasRect(BlockRect(*rom::BlockOf(position)));
  }
}

QRect BlockOverview::quadrantRect(std::size_t entry) {
  const rom::GridCell cell = rom::BlockOverviewCell(entry);
  return {kTilePixels * cell.column, kTilePixels * cell.row, kTilePixels, kTilePixels};
}

// The old quadrants are updated before the list is cleared, or their tint would stay on screen.
// Entries that belong to no block are dropped, and an empty list removes the tint.
void BlockOverview::setMarkedEntries(std::vector<std::size_t> entries) {
  for (const std::size_t entry : marked_) updateCanvasRect(quadrantRect(entry));
  marked_.clear();
  for (const std::size_t entry : entries)
    if (rom::BlockOf(entry)) marked_.push_back(entry);
  for (const std::size_t entry : marked_) updateCanvasRect(quadrantRect(entry));
}

// The object is not copied: paintOverlay asks it for the marks at each paint, so it must live as
// long as it is set here.
void BlockOverview::setCleanImage(const editor::CleanImage* clean) {
  clean_ = clean;
  connect(clean, &editor::CleanImage::marksChanged, viewport(), qOverload<>(&QWidget::update));
}

// The marks of changed blocks and the found quadrants under the current
// block's outline.
void BlockOverview::paintOverlay(QPainter& painter) {
  for (const std::size_t entry : marked_) painter.fillRect(viewportRectOf(quadrantRect(entry)), editor::FoundTint());
  if (clean_ && clean_->marksShown()) {
    const QColor colour = QColor::fromRgb(rom::MarkColour(graphics_.palettes));
    for (int block = 0; block < rom::kBlockCount; ++block) {
      const rom::EntryGrid grid = rom::BlockGrid(block);
      // One marked quadrant out of four is enough to mark the whole block.
      const bool changed = std::any_of(kQuadrants.begin(), kQuadrants.end(), [&](rom::GridCell quadrant) {
        return clean_->marked(grid.PositionOf(quadrant));
      });
      // Inside the current block's outline, which would hide it.
      if (changed) paintMark(painter, BlockRect(block), colour, block == currentBlock_ ? kOutlineWidth : 0);
    }
  }
  // Drawn last, so that neither tint nor marks cover it.
  paintOutline(painter, BlockRect(currentBlock_));
}

void BlockOverview::mousePressEvent(QMouseEvent* event) {
  const auto entry = entryUnder(ui::PixelAt(event->position()));
  if (entry) emit blockPressed(*rom::BlockOf(*entry));
}

void BlockOverview::mouseMoveEvent(QMouseEvent* event) { hover(entryUnder(ui::PixelAt(event->position()))); }

void BlockOverview::pointerLeft() { hover(std::nullopt); }

// Before a load there is nothing to tell.
void BlockOverview::hover(std::optional<std::size_t> entry) {
  if (!document_.isLoaded()) entry.reset();
  // Moves within one quadrant end here, so the signal is emitted only when the entry changes,
  // including the change to none.
  if (entry == hovered_) return;
  hovered_ = entry;
  emit hoveredEntryChanged(hovered_);
}

}  // namespace blockworks
