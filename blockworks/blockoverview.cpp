#include "blockworks/blockoverview.h"

#include <QMouseEvent>
#include <QPainter>

#include "rom/layout.h"
#include "rom/palette.h"
#include "rom/render.h"
#include "ui/paintbox.h"

namespace blockworks {

namespace {

constexpr int kTilePixels = 8;
constexpr int kBlockPixels = 16;
constexpr int kOverviewPixels = kBlockPixels * rom::kBlockGridColumns;  // 256
constexpr int kOutlineWidth = 2;                                        // the current block's light and dark rings

int BlockOf(std::size_t entry) { return static_cast<int>((entry - rom::kFirstBlockEntry) / 4); }

QRect BlockRect(int block) {
  return {kBlockPixels * (block % rom::kBlockGridColumns), kBlockPixels * (block / rom::kBlockGridColumns),
          kBlockPixels, kBlockPixels};
}

}  // namespace

BlockOverview::BlockOverview(const editor::TableDocument& document, const rom::GraphicsSet& graphics, QWidget* parent)
    : ui::ZoomView(parent),
      document_(document),
      graphics_(graphics),
      canvas_(rom::RenderBlocks(document.table(), graphics)) {
  setCanvas(&canvas_, {kOverviewPixels, kOverviewPixels});
  setGridCells(kTilePixels, 2);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  connect(&document_, &editor::TableDocument::entriesChanged, this, &BlockOverview::redrawEntries);
  connect(&document_, &editor::TableDocument::tableReplaced, this, &BlockOverview::redrawAll);
}

void BlockOverview::setCurrentBlock(int block) {
  if (block == currentBlock_) return;
  updateCanvasRect(BlockRect(currentBlock_));
  currentBlock_ = block;
  updateCanvasRect(BlockRect(currentBlock_));
}

std::optional<std::size_t> BlockOverview::entryUnder(QPoint pixel) const {
  const QPoint canvasPixel = canvasPixelAt(pixel);
  if (!QRect(0, 0, kOverviewPixels, kOverviewPixels).contains(canvasPixel)) return std::nullopt;
  return rom::BlockOverviewEntry({canvasPixel.x() / kTilePixels, canvasPixel.y() / kTilePixels});
}

void BlockOverview::redrawAll() {
  canvas_ = rom::RenderBlocks(document_.table(), graphics_);
  viewport()->update();
}

void BlockOverview::redrawEntries(const std::vector<std::size_t>& positions) {
  for (const std::size_t position : positions) {
    if (position < rom::kFirstBlockEntry || position >= rom::kBlockEntries) continue;
    const rom::GridCell cell = rom::BlockOverviewCell(position);
    rom::DrawTileEntry(canvas_, cell.column, cell.row, rom::UnpackTileEntry(document_.table().At(position)), graphics_);
    // The block's mark may come or go with it.
    updateCanvasRect(BlockRect(BlockOf(position)));
  }
}

void BlockOverview::setCleanImage(const editor::CleanImage* clean) {
  clean_ = clean;
  connect(clean, &editor::CleanImage::marksChanged, viewport(), qOverload<>(&QWidget::update));
}

// The marks of changed blocks under the current block's outline.
void BlockOverview::paintOverlay(QPainter& painter) {
  if (clean_ && clean_->marksShown()) {
    const QColor colour = QColor::fromRgb(rom::MarkColour(graphics_.palettes));
    for (std::size_t entry = rom::kFirstBlockEntry; entry < rom::kBlockEntries; entry += 4) {
      const int block = BlockOf(entry);
      // Inside the current block's outline, which would hide it.
      if (clean_->marked(entry) || clean_->marked(entry + 1) || clean_->marked(entry + 2) || clean_->marked(entry + 3))
        paintMark(painter, BlockRect(block), colour, block == currentBlock_ ? kOutlineWidth : 0);
    }
  }
  paintOutline(painter, BlockRect(currentBlock_));
}

void BlockOverview::mousePressEvent(QMouseEvent* event) {
  const auto entry = entryUnder(ui::PixelAt(event->position()));
  if (entry) emit blockPressed(BlockOf(*entry));
}

void BlockOverview::mouseMoveEvent(QMouseEvent* event) { hover(entryUnder(ui::PixelAt(event->position()))); }

void BlockOverview::pointerLeft() { hover(std::nullopt); }

// Before a load there is nothing to tell.
void BlockOverview::hover(std::optional<std::size_t> entry) {
  if (!document_.isLoaded()) entry.reset();
  if (entry == hovered_) return;
  hovered_ = entry;
  emit hoveredEntryChanged(hovered_);
}

}  // namespace blockworks
