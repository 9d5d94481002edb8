// A view of a rectangular window onto a document's entry table (see
// rom::EntryGrid), zoomable and scrollable. It draws the window's cells
// into its own canvas, each row of cells when it first comes into view (a
// canvas's pages are touched only where drawn), and redraws only the cells
// whose entries change. Until there is a table to draw it shows black and
// holds no canvas (the map's is 2 MiB).
//
// The left button's press, every cell a drag crosses (each pointer position
// joined to the last by a straight line, with Qt's merging of fast mouse
// moves turned off while the button is held) and the release go to the
// current tool (with Rectangle Select, a drag held beyond the view's edge
// scrolls it); any other button picks the pressed cell's entry up. Under
// the pointer it outlines what the tool would change; the selection has an
// outline of its own, and cells marked by a search a tint. Nothing is
// placed, picked up or outlined before a load.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "editor/cleanimage.h"
#include "editor/tabledocument.h"
#include "editor/tool.h"
#include "rom/canvas.h"
#include "rom/cellrect.h"
#include "rom/entrygrid.h"
#include "rom/tileentry.h"
#include "ui/zoomview.h"

class QTimer;

namespace editor {

class GridView : public ui::ZoomView, private ToolTarget {
  Q_OBJECT

 public:
  // `graphics` belongs to the window and is replaced in place by each load.
  GridView(TableDocument& document, const rom::TilesAndPalettes& graphics, rom::EntryGrid grid,
           QWidget* parent = nullptr);
  ~GridView() override;

  // Asked at every press of the left button and whenever the outline is
  // worked out.
  std::function<StampBrush()> brushSource;
  // Asked at every press of the left button by the tools that put the
  // brush down: whether it may be put down now.
  std::function<bool()> mayPlace;
  // Given the entry a press of another button picked up.
  std::function<void(const rom::TileEntry&)> pickedUp;

  // The tool the left button uses (not owned); none does nothing.
  void setTool(Tool* tool);
  const rom::EntryGrid& grid() const override { return grid_; }
  // Shows the window of the same shape at another first entry.
  void setOrigin(std::size_t origin);
  // Every window of the table shaped like this one, for replacing across
  // the table; just this one unless set.
  void setTableWindows(std::vector<rom::EntryGrid> windows);
  // Marks the cells whose entries differ from `clean`'s while it shows
  // marks; the window owns it.
  void setCleanImage(const CleanImage* clean);
  // All black before a load; every row drawn after.
  const rom::PixelCanvas& canvas() const;
  // The cell under a pixel of the viewport, on the grid or beyond it, at
  // the zoom and scroll position of the moment: the one place where the
  // pointer's pixels become cells.
  rom::GridCell cellUnder(QPoint pixel) const;

  // The cells a left click at the pointer would change, row by row; none
  // while the pointer is off the grid.
  const std::vector<rom::GridCell>& outlinedCells() const { return hover_.cells; }
  // The entry under the pointer, if it is over the grid after a load.
  std::optional<std::size_t> hoveredEntry() const;
  // Works the outline out again, e.g. after the brush changed.
  void refreshOutline();
  // Scrolls the entry's cell into the middle of the view and outlines it
  // for a moment, so that the eye finds it.
  void showEntry(std::size_t position);
  // The cell outlined by showEntry, until the moment passes.
  std::optional<rom::GridCell> shownCell() const { return shownCell_; }
  static constexpr int kShownCellMilliseconds = 1500;

  // The selected cells, if any; always inside the grid.
  std::optional<rom::CellRect> selection() const override { return selection_; }
  void setSelection(std::optional<rom::CellRect> selection) override;
  // The entries of the selected cells, row by row.
  std::vector<std::size_t> selectedEntries() const;

  // Tints the cells showing `entries` and rings the one showing `current`;
  // the marks stay with the entries when the window moves (another block).
  void setMarkedEntries(std::vector<std::size_t> entries, std::optional<std::size_t> current);
  const std::vector<std::size_t>& markedEntries() const { return marked_; }
  // Every window of the table shaped like this one.
  std::vector<rom::EntryGrid> tableWindows() const override;
  // Scrolls as little as needed to show the cell.
  void revealCell(rom::GridCell cell);

 signals:
  // The entry under the pointer changed (or the pointer left the grid).
  void hoveredEntryChanged(std::optional<std::size_t> position);
  void selectionChanged(std::optional<rom::CellRect> selection);

 protected:
  void paintOverlay(QPainter& painter) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void pointerLeft() override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // ToolTarget.
  TableDocument& document() const override { return document_; }
  StampBrush brush() const override;
  bool brushReady() const override { return !mayPlace || mayPlace(); }

  rom::PixelCanvas& drawnCanvas();
  void redrawAll();
  // Draws the rows of cells [first, end) that do not hold their entries yet.
  void drawRows(int first, int end) const;
  void redrawEntries(const std::vector<std::size_t>& positions);
  // The cells of the window that show any of `positions`.
  std::vector<rom::GridCell> cellsShowing(const std::vector<std::size_t>& positions) const;
  static QRect canvasRectOf(const rom::CellRect& cells);
  QRect shownCellRect() const;
  static QRect canvasRectOf(const std::vector<rom::GridCell>& cells);
  void pointerAt(std::optional<QPoint> pixel);
  void paintPreview(QPainter& painter) const;
  void paintChangeMarks(QPainter& painter) const;
  void paintMarks(QPainter& painter) const;
  // The cells of the window showing marked entries.
  std::vector<rom::GridCell> markedCells() const;
  void paintSelection(QPainter& painter) const;
  // Every mouse move reaches the view while a gesture is under way.
  void takeEveryMove(bool every);
  void endGesture(rom::GridCell cell);

  TableDocument& document_;
  const CleanImage* clean_ = nullptr;
  const rom::TilesAndPalettes& graphics_;
  rom::EntryGrid grid_;
  std::vector<rom::EntryGrid> tableWindows_;
  Tool* tool_ = nullptr;
  // Made when first drawn into or asked for.
  mutable std::optional<rom::PixelCanvas> canvas_;
  bool drawn_ = false;  // the canvas has been drawn into and is shown
  // Which rows of cells hold what the table says; the others are drawn
  // when they are painted or the canvas is asked for.
  mutable std::vector<bool> rowDrawn_;
  // The pointer's last viewport pixel while it is over the view, the cell
  // under it, the entry last reported there and the tool's outline.
  std::optional<QPoint> pointer_;
  std::optional<rom::GridCell> hovered_;
  std::optional<std::size_t> hoveredEntry_;
  ToolHover hover_;
  // The gesture under way: the tool it began with and the pointer's last
  // cell; whether moves were merged before it began.
  Tool* gestureTool_ = nullptr;
  // The cell showEntry outlines for a moment.
  std::optional<rom::GridCell> shownCell_;
  QTimer* shownCellTimer_ = nullptr;
  rom::GridCell lastCell_;
  std::optional<bool> movesWereMerged_;
  std::optional<rom::CellRect> selection_;
  std::vector<std::size_t> marked_;
  std::optional<std::size_t> currentMark_;
};

}  // namespace editor
