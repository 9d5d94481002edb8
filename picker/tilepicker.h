// The tile picker: a tool window showing all 512 tiles of the loaded
// tile sheet in the chosen mirroring and palette, handing the editors the
// brush they place and taking what they pick up. Its sheet zooms on its
// own; the window grows with it, and the chosen tile's preview with the
// sheet. A status line names the tile under the pointer and says when the
// palette number is one the game does not have. Closing the window hides
// it, as View > Tile Picker does; it lives as long as its main window.
#pragma once

#include <QPoint>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "picker/brush.h"
#include "picker/sheetstamp.h"
#include "picker/tilesheetview.h"
#include "rom/canvas.h"
#include "rom/tileentry.h"

class QCheckBox;
class QCloseEvent;
class QHideEvent;
class QResizeEvent;
class QLabel;
class QLineEdit;
class QPainter;
class QShowEvent;
namespace ui {
class PaintBox;
}

namespace picker {

class PaletteSwatches;
class TileSheetView;

class TilePicker : public QWidget {
  Q_OBJECT

 public:
  // `graphics` belongs to the editor's main window and is replaced in place
  // by each load; the picker only ever reads it.
  explicit TilePicker(const rom::TilesAndPalettes& graphics, QWidget* parent = nullptr);

  TileSheetView* sheetView;
  QCheckBox* flipXBox;
  ui::PaintBox* previewView;
  QCheckBox* flipYBox;
  QCheckBox* paint2x2Box;
  QLabel* paletteLabel;
  QLineEdit* paletteEdit;  // the palette number
  PaletteSwatches* paletteSwatches;
  QLabel* statusLine;  // the tile under the pointer, or what is wrong

  int selectedTile = 117;
  rom::PixelCanvas previewCanvas{rom::kTilePixels, rom::kTilePixels};
  rom::PixelCanvas sheetCanvas{kSheetShownWidth, kSheetShownHeight + 1};  // the last line is never drawn

  // Low 8 bits of the palette text's value.
  int paletteNumber() const;
  // Whether the palette text names one of the eight palettes, 0 to 7; until
  // it does the editors place nothing.
  bool paletteValid() const;
  // What is wrong with the palette text, or nothing.
  QString paletteProblem() const;
  // What a left click in an editor places, read from the controls now.
  Brush brush() const;
  // The stamp a drag over the sheet made, until a click on the sheet or a
  // pick-up chooses a single tile again; Paint 2 x 2 waits meanwhile.
  const std::optional<SheetStamp>& sheetStamp() const { return sheetStamp_; }
  // Takes the tiles of `tiles` (a rectangle of the sheet) as the stamp.
  void chooseArea(const rom::CellRect& tiles);
  // Mirrors the brush as a whole: a stamp's layout reversed and, for any
  // brush, the entries' mirror flag toggled, so the box shows the truth.
  void flipBrush(Qt::Orientation orientation);
  // How many cells of the table the editor shows use a tile number, for
  // the sheet's tooltip; none before a load.
  std::function<std::size_t(int tile)> usesOfTile;
  // Takes a picked-up entry into the controls (each real change redraws
  // at once) and shows it in the preview even when nothing changed. The
  // 2 x 2 choice stays as it is.
  void pickUp(const rom::TileEntry& entry);
  // After an editor loads an image: showing a hidden picker draws it;
  // one already visible is redrawn at once with the new graphics.
  void showLoadedGraphics();

  // Draws the preview and the whole sheet from the controls.
  void redrawSheet();
  // A press on the sheet, in its pixels, with any button.
  void chooseTileAt(int x, int y);

  int sheetZoom() const;
  // Zooms the sheet (1..8) around `anchor`, a pixel of the sheet's
  // viewport, or around its middle, and fits the window to it.
  void setSheetZoom(int zoom, std::optional<QPoint> anchor = std::nullopt);

 signals:
  void redrawn();
  // What brush() hands out may have changed.
  void brushChanged();
  void sheetZoomChanged(int zoom);
  void visibilityChanged(bool visible);
  // Closed from its title bar or with Alt+F4: it is hidden, not destroyed.
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void connectHandlers();
  void arrange();
  void placeControls();
  void showPaletteMark();
  void showStatus();
  rom::TileEntry entryToPlace() const;
  void setSheetStamp(std::optional<SheetStamp> stamp);
  QString sheetToolTip(int tile) const;

  const rom::TilesAndPalettes& graphics_;
  QPalette editPalette_;
  // The sheet's size when the window has room for it.
  QSize wantedSheet_;
  // The tile under the pointer, or -1.
  int hoveredTile_ = -1;
  std::optional<SheetStamp> sheetStamp_;
  // Where the controls below the sheet stand when it is 256 pixels tall.
  std::vector<std::pair<QWidget*, QPoint>> controlsBelowSheet_;
};

}  // namespace picker
