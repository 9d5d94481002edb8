// A view of a rectangular window onto a document's entry table (see
// rom::EntryGrid). It draws the window's cells into its own canvas and
// redraws only the cells whose entries change. The left button places the
// brush on the cell pressed and on every cell a drag enters (filled along
// the line, one undo step a stroke); any other button picks the pressed
// cell's entry up. Nothing is placed or picked up before a load.
#pragma once

#include <QWidget>

#include <cstddef>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "editor/tabledocument.h"
#include "picker/brush.h"
#include "rom/canvas.h"
#include "rom/entrygrid.h"
#include "rom/tileentry.h"

namespace editor {

class GridView : public QWidget {
  Q_OBJECT

 public:
  // `graphics` belongs to the window and is replaced in place by each load.
  GridView(TableDocument& document, const rom::GraphicsSet& graphics, rom::EntryGrid grid,
           QWidget* parent = nullptr);

  // Asked at every press of the left button.
  std::function<Brush()> brushSource;
  // Given the entry a press of another button picked up.
  std::function<void(const rom::TileEntry&)> pickedUp;

  const rom::EntryGrid& grid() const { return grid_; }
  // Shows the window of the same shape at another first entry.
  void setOrigin(std::size_t origin);
  const rom::PixelCanvas& canvas() const { return canvas_; }
  // The cell under a pixel of this widget, on the grid or beyond it: the
  // one place where widget pixels become cells.
  rom::GridCell cellUnder(QPoint pixel) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void redrawAll();
  void redrawEntries(const std::vector<std::size_t>& positions);
  QRect cellRect(rom::GridCell cell) const;
  void beginStroke(rom::GridCell cell);
  void paintAlong(rom::GridCell from, rom::GridCell to);
  void placeBrushAt(rom::GridCell anchor);

  TableDocument& document_;
  const rom::GraphicsSet& graphics_;
  rom::EntryGrid grid_;
  rom::PixelCanvas canvas_;
  // The stroke under way: its brush, the pointer's last cell and the cells
  // the brush was placed on.
  bool stroking_ = false;
  Brush strokeBrush_;
  rom::GridCell lastCell_;
  std::set<std::pair<int, int>> strokeCells_;
};

}  // namespace editor
