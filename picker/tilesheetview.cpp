#include "picker/tilesheetview.h"

#include <QMouseEvent>
#include <QPainter>

#include "rom/tiles.h"
#include "ui/paintbox.h"

using rom::kTilePixels;

namespace picker {

TileSheetView::TileSheetView(const rom::PixelCanvas& sheet, QWidget* parent) : ui::ZoomView(parent) {
  setCanvas(&sheet, {kSheetShownWidth, kSheetShownHeight});
  setGridCells(kTilePixels, 2);
  setScrollStep(kTilePixels);
  setFocusPolicy(Qt::NoFocus);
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
  const int shown = tile >= 0 && tile < rom::kSheetTiles ? tile : -1;
  if (shown == chosenTile_) return;
  if (chosenTile_ >= 0) updateCanvasRect(tileRect(chosenTile_));
  chosenTile_ = shown;
  if (chosenTile_ >= 0) updateCanvasRect(tileRect(chosenTile_));
}

// Presses beside the sheet (a viewport larger than the zoomed sheet) choose
// nothing.
void TileSheetView::mousePressEvent(QMouseEvent* event) {
  const QPoint pixel = canvasPixelAt(ui::PixelAt(event->position()));
  if (QRect(0, 0, kSheetShownWidth, kSheetShownHeight).contains(pixel)) emit pressedAt(pixel);
}

void TileSheetView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pixel = canvasPixelAt(ui::PixelAt(event->position()));
  hover(QRect(0, 0, kSheetShownWidth, kSheetShownHeight).contains(pixel) ? TileAt(pixel) : -1);
  ui::ZoomView::mouseMoveEvent(event);
}

void TileSheetView::pointerLeft() { hover(-1); }

void TileSheetView::hover(int tile) {
  if (tile == hoveredTile_) return;
  hoveredTile_ = tile;
  emit hoveredTileChanged(tile);
}

void TileSheetView::paintOverlay(QPainter& painter) {
  if (chosenTile_ >= 0) paintOutline(painter, tileRect(chosenTile_));
}

}  // namespace picker
