// The picker's sheet of all 512 tiles, zoomable and scrollable, with the
// chosen tile outlined. A press of any button chooses the tile under it;
// it tells which tile the pointer is over.
#pragma once

#include <QPoint>

#include "rom/canvas.h"
#include "rom/render.h"
#include "ui/zoomview.h"

namespace picker {

constexpr int kSheetShownWidth = rom::kTilePixels * rom::kSheetColumns;  // 128
constexpr int kSheetShownHeight = 256;                                   // the canvas's last line is never shown

class TileSheetView : public ui::ZoomView {
  Q_OBJECT

 public:
  TileSheetView(const rom::PixelCanvas& sheet, QWidget* parent = nullptr);

  // The tile a sheet pixel shows: (x div 8) + 16 (y div 8).
  static int TileAt(QPoint sheetPixel);
  // Outlines `tile`; tiles beyond the sheet (512..1023) are not outlined.
  void setChosenTile(int tile);
  // The tile outlined, or -1.
  int chosenTile() const { return chosenTile_; }

 signals:
  // A press on the sheet, in sheet pixels, with any button.
  void pressedAt(QPoint sheetPixel);
  // The tile under the pointer changed; -1 when it is over none.
  void hoveredTileChanged(int tile);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void pointerLeft() override;
  void paintOverlay(QPainter& painter) override;

 private:
  QRect tileRect(int tile) const;
  void hover(int tile);

  int chosenTile_ = -1;
  int hoveredTile_ = -1;
};

}  // namespace picker
