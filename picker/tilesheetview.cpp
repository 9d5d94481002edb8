/*
 * Turns mouse events over the zoomed sheet into tile numbers, hover changes and dragged
 * rectangles, and outlines the tiles in force. A left press on the sheet sets dragFrom_, moves
 * stretch dragArea_ from it, and the release clears both before handing the rectangle out. A press
 * only reports its pixel: the chosen tile changes when setChosenTile is called. Painting asks
 * outlinedTiles what to outline, so a change of state shows once updateCanvasRect has been called
 * for the pixels concerned.
 */
#include "picker/tilesheetview.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "rom/tiles.h"
#include "ui/paintbox.h"

using rom::kTilePixels;

namespace picker {

namespace {

constexpr int kSheetRows = kSheetShownHeight / kTilePixels;
const QRect kSheetPixels(0, 0, kSheetShownWidth, kSheetShownHeight);

}  // namespace

TileSheetView::TileSheetView(const rom::PixelCanvas& sheet, QWidget* parent) : ui::ZoomView(parent) {
  setCanvas(&sheet, {kSheetShownWidth, kSheetShownHeight});
  setGridCells(kTilePixels, 2);
  setScrollStep(kTilePixels);
  setFocusPolicy(Qt::NoFocus);
  // Without tracking, Qt sends moves only while a button is held, and hovering would go unnoticed.
  viewport()->setMouseTracking(true);
}

int TileSheetView::TileAt(QPoint sheetPixel) {
  return sheetPixel.x() / kTilePixels + rom::kSheetColumns * (sheetPixel.y() / kTilePixels);
}

QRect TileSheetView::tileRect(int tile) const {
  return {kTilePixels * (tile % rom::kSheetColumns), kTilePixels * (tile / rom::kSheetColumns), kTilePixels,
          kTilePixels};
}

void TileSheetView::setChosenTile(int tile) {
  // Tiles off the sheet all become -1, so going from 600 to 700 counts as no change and repaints
  // nothing.
  const int shown = tile >= 0 && tile < rom::kSheetTiles ? tile : -1;
  if (shown == chosenTile_) return;
  if (chosenTile_ >= 0) updateCanvasRect(tileRect(chosenTile_));
  chosenTile_ = shown;
  if (chosenTile_ >= 0) updateCanvasRect(tileRect(chosenTile_));
}

QRect TileSheetView::pixelsOf(const rom::CellRect& tiles) {
  return {kTilePixels * tiles.column, kTilePixels * tiles.row, kTilePixels * tiles.columns, kTilePixels * tiles.rows};
}

rom::GridCell TileSheetView::tileCellNearest(QPoint viewportPixel) const {
  const QPoint pixel = canvasPixelAt(viewportPixel);
  // Pixels off the sheet are pulled to its border: pixel (-20, 300) divides to column -2, row 37
  // and gives column 0, row 31.
  return {std::clamp(pixel.x() / kTilePixels, 0, rom::kSheetColumns - 1),
          std::clamp(pixel.y() / kTilePixels, 0, kSheetRows - 1)};
}

void TileSheetView::setChosenArea(std::optional<rom::CellRect> tiles) { showArea(chosenArea_, tiles); }

std::optional<rom::CellRect> TileSheetView::outlinedTiles() const {
  if (dragArea_) return dragArea_;
  if (chosenArea_) return chosenArea_;
  if (chosenTile_ < 0) return std::nullopt;
  return rom::CellRect{chosenTile_ % rom::kSheetColumns, chosenTile_ / rom::kSheetColumns, 1, 1};
}

// `area` is chosenArea_ or dragArea_ itself, so its old pixels must be marked before the
// assignment and its new ones after.
void TileSheetView::showArea(std::optional<rom::CellRect>& area, std::optional<rom::CellRect> tiles) {
  if (tiles == area) return;
  if (area) updateCanvasRect(pixelsOf(*area));
  area = tiles;
  if (area) updateCanvasRect(pixelsOf(*area));
  // The chosen tile loses its outline when an area appears and regains it when the area goes.
  if (chosenTile_ >= 0) updateCanvasRect(tileRect(chosenTile_));
}

// Presses beside the sheet (a viewport larger than the zoomed sheet) choose
// nothing.
void TileSheetView::mousePressEvent(QMouseEvent* event) {
  const QPoint pixel = canvasPixelAt(ui::PixelAt(event->position()));
  if (!kSheetPixels.contains(pixel)) return;
  // Sent before the button is tested, so a right press is reported too but starts no drag.
  emit pressedAt(pixel);
  if (event->button() != Qt::LeftButton) return;
  dragFrom_ = tileCellNearest(ui::PixelAt(event->position()));
  setEdgeScrolling(true);
}

// Beyond the sheet's edges the rectangle stops at them.
void TileSheetView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pixel = canvasPixelAt(ui::PixelAt(event->position()));
  hover(kSheetPixels.contains(pixel) ? TileAt(pixel) : -1);
  // A move event carries no button of its own; the buttons held are in buttons().
  if (dragFrom_ && (event->buttons() & Qt::LeftButton)) {
    const rom::CellRect area = rom::CellRect::Spanning(*dragFrom_, tileCellNearest(ui::PixelAt(event->position())));
    // Back on the pressed tile the rectangle is dropped, so letting go there hands nothing out.
    showArea(dragArea_, area.Area() > 1 ? std::optional(area) : std::nullopt);
  }
  ui::ZoomView::mouseMoveEvent(event);
}

void TileSheetView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragFrom_) return;
  // Copied first because showArea empties dragArea_; the signal comes last, so its receivers find
  // the drag already over.
  const std::optional<rom::CellRect> dragged = dragArea_;
  dragFrom_.reset();
  setEdgeScrolling(false);
  showArea(dragArea_, std::nullopt);
  if (dragged) emit areaDragged(*dragged);
}

bool TileSheetView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return ui::ZoomView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QPoint pixel = canvasPixelAt(help->pos());
  // An unset toolTipFor would throw when called, so it is tested first.
  const QString text = kSheetPixels.contains(pixel) && toolTipFor ? toolTipFor(TileAt(pixel)) : QString();
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    // Text is set only for a pixel on the sheet, so TileAt is valid here; Qt hides the tip once
    // the pointer leaves the tile's rectangle.
    QToolTip::showText(help->globalPos(), text, viewport(), viewportRectOf(tileRect(TileAt(pixel))));
  }
  return true;
}

void TileSheetView::pointerLeft() { hover(-1); }

void TileSheetView::hover(int tile) {
  if (tile == hoveredTile_) return;
  hoveredTile_ = tile;
  emit hoveredTileChanged(tile);
}

void TileSheetView::paintOverlay(QPainter& painter) {
  if (const std::optional<rom::CellRect> outlined = outlinedTiles()) paintOutline(painter, pixelsOf(*outlined));
}

}  // namespace picker
