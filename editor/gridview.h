// A view of a rectangular window onto a document's entry table (see
// rom::EntryGrid), zoomable and scrollable. It draws the window's cells
// into its own canvas, each row of cells when it first comes into view (a
// canvas's pages are touched only where drawn), and redraws only the cells
// whose entries change. Until there is a table to draw it shows black and
// holds no canvas (the map's is 2 MiB). The left button places the brush
// on the cell pressed and on every cell a drag enters (filled along the
// line, one undo step a stroke); any other button picks the pressed cell's
// entry up. Under the pointer it outlines the cells a left click would
// change. Nothing is placed, picked up or outlined before a load.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "editor/cleanimage.h"
#include "editor/tabledocument.h"
#include "picker/brush.h"
#include "rom/canvas.h"
#include "rom/entrygrid.h"
#include "rom/tileentry.h"
#include "ui/zoomview.h"

class QTimer;

namespace editor {

class GridView : public ui::ZoomView {
  Q_OBJECT

 public:
  // `graphics` belongs to the window and is replaced in place by each load.
  GridView(TableDocument& document, const rom::GraphicsSet& graphics, rom::EntryGrid grid, QWidget* parent = nullptr);

  // Asked at every press of the left button and whenever the outline is
  // worked out.
  std::function<Brush()> brushSource;
  // Asked at every press of the left button: whether the brush may be
  // placed now. Nothing is placed when it says no.
  std::function<bool()> mayPlace;
  // Given the entry a press of another button picked up.
  std::function<void(const rom::TileEntry&)> pickedUp;

  const rom::EntryGrid& grid() const { return grid_; }
  // Shows the window of the same shape at another first entry.
  void setOrigin(std::size_t origin);
  // Marks the cells whose entries differ from `clean`'s while it shows
  // marks; the window owns it.
  void setCleanImage(const CleanImage* clean);
  // All black before a load; every row drawn after.
  const rom::PixelCanvas& canvas() const;
  // The cell under a pixel of the viewport, on the grid or beyond it, at
  // the zoom and scroll position of the moment: the one place where the
  // pointer's pixels become cells.
  rom::GridCell cellUnder(QPoint pixel) const;

  // The cells a left click at the pointer would change, in placing order;
  // none while the pointer is off the grid.
  const std::vector<rom::GridCell>& outlinedCells() const { return outlined_; }
  // The entry under the pointer, if it is over the grid after a load.
  std::optional<std::size_t> hoveredEntry() const;
  // Works the outline out again, e.g. after the brush's 2 x 2 choice changed.
  void refreshOutline();
  // Scrolls the entry's cell into the middle of the view and outlines it
  // for a moment, so that the eye finds it.
  void showEntry(std::size_t position);
  // The cell outlined by showEntry, until the moment passes.
  std::optional<rom::GridCell> shownCell() const { return shownCell_; }
  static constexpr int kShownCellMilliseconds = 1500;

 signals:
  // The entry under the pointer changed (or the pointer left the grid).
  void hoveredEntryChanged(std::optional<std::size_t> position);

 protected:
  void paintOverlay(QPainter& painter) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void pointerLeft() override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  rom::PixelCanvas& drawnCanvas();
  void redrawAll();
  // Draws the rows of cells [first, end) that do not hold their entries yet.
  void drawRows(int first, int end) const;
  void redrawEntries(const std::vector<std::size_t>& positions);
  QRect canvasRectOf(const std::vector<rom::GridCell>& cells) const;
  void pointerAt(std::optional<QPoint> pixel);
  void beginStroke(rom::GridCell cell);
  void paintAlong(rom::GridCell from, rom::GridCell to);
  void placeBrushAt(rom::GridCell anchor);

  TableDocument& document_;
  const CleanImage* clean_ = nullptr;
  const rom::GraphicsSet& graphics_;
  rom::EntryGrid grid_;
  // Made when first drawn into or asked for.
  mutable std::optional<rom::PixelCanvas> canvas_;
  bool drawn_ = false;  // the canvas has been drawn into and is shown
  // Which rows of cells hold what the table says; the others are drawn
  // when they are painted or the canvas is asked for.
  mutable std::vector<bool> rowDrawn_;
  // The pointer's last viewport pixel while it is over the view, the cell
  // under it, the entry last reported there and the cells outlined.
  std::optional<QPoint> pointer_;
  std::optional<rom::GridCell> hovered_;
  std::optional<std::size_t> hoveredEntry_;
  std::vector<rom::GridCell> outlined_;
  std::optional<rom::GridCell> shownCell_;
  QTimer* shownCellTimer_ = nullptr;
  // The stroke under way: its brush, the pointer's last cell and the cells
  // the brush was placed on.
  bool stroking_ = false;
  Brush strokeBrush_;
  rom::GridCell lastCell_;
  std::set<std::pair<int, int>> strokeCells_;
};

}  // namespace editor
