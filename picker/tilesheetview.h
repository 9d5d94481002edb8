// The picker's sheet of all 512 tiles, zoomable and scrollable, with the
// chosen tile outlined. A press of any button chooses the tile under it;
// a drag with the left button goes on to outline the rectangle of tiles
// between the press and the pointer (scrolling the sheet while the pointer
// is held beyond its edge) and, let go over more than one tile, hands that
// rectangle out. It tells which tile the pointer is over.
#pragma once

#include <QPoint>

#include <functional>
#include <optional>

#include "rom/canvas.h"
#include "rom/cellrect.h"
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
  // Outlines a rectangle of tiles in place of the chosen tile, or the
  // chosen tile again.
  void setChosenArea(std::optional<rom::CellRect> tiles);
  // What is outlined: the rectangle being dragged, else the chosen area or
  // the chosen tile; none without either.
  std::optional<rom::CellRect> outlinedTiles() const;
  // The words of the pointer's tooltip over `tile`; none shows no tooltip.
  std::function<QString(int tile)> toolTipFor;

 signals:
  // A press on the sheet, in sheet pixels, with any button.
  void pressedAt(QPoint sheetPixel);
  // The tile under the pointer changed; -1 when it is over none.
  void hoveredTileChanged(int tile);
  // A drag with the left button was let go over more than one tile.
  void areaDragged(rom::CellRect tiles);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void pointerLeft() override;
  void paintOverlay(QPainter& painter) override;

 private:
  QRect tileRect(int tile) const;
  static QRect pixelsOf(const rom::CellRect& tiles);
  // The sheet's tile (column, row) nearest a viewport pixel.
  rom::GridCell tileCellNearest(QPoint viewportPixel) const;
  void hover(int tile);
  void showArea(std::optional<rom::CellRect>& area, std::optional<rom::CellRect> tiles);

  int chosenTile_ = -1;
  int hoveredTile_ = -1;
  std::optional<rom::CellRect> chosenArea_;
  // While the left button is held after a press on the sheet: the tile
  // pressed and the rectangle outlined.
  std::optional<rom::GridCell> dragFrom_;
  std::optional<rom::CellRect> dragArea_;
};

}  // namespace picker
