// All 256 blocks of the change table at once, 16 blocks to a row, each drawn
// as the block view draws it; the block shown in the editor is outlined,
// changed blocks are marked while View > Show Changes is on, and a press on
// a block asks for it. Quadrants found by Find Uses are tinted. Edits and
// undo redraw only the entries they change.
#pragma once

#include <QPoint>

#include <cstddef>
#include <optional>
#include <vector>

#include "editor/cleanimage.h"
#include "editor/tabledocument.h"
#include "rom/canvas.h"
#include "ui/zoomview.h"

namespace blockworks {

class BlockOverview : public ui::ZoomView {
  Q_OBJECT

 public:
  // `graphics` belongs to the window and is replaced in place by each load.
  BlockOverview(const editor::TableDocument& document, const rom::TilesAndPalettes& graphics,
                QWidget* parent = nullptr);

  const rom::PixelCanvas& canvas() const { return canvas_; }
  int currentBlock() const { return currentBlock_; }
  void setCurrentBlock(int block);
  // Marks the blocks with an entry that differs from `clean`'s while it
  // shows marks; the window owns it.
  void setCleanImage(const editor::CleanImage* clean);
  // Tints the quadrants showing `entries`.
  void setMarkedEntries(std::vector<std::size_t> entries);
  // The block entry under a pixel of the viewport, if any.
  std::optional<std::size_t> entryUnder(QPoint pixel) const;

 signals:
  void blockPressed(int block);
  // The entry under the pointer changed (or the pointer left the blocks).
  void hoveredEntryChanged(std::optional<std::size_t> entry);

 protected:
  void paintOverlay(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void pointerLeft() override;

 private:
  void redrawAll();
  void redrawEntries(const std::vector<std::size_t>& positions);
  void hover(std::optional<std::size_t> entry);
  // The overview's pixels showing a block entry.
  static QRect quadrantRect(std::size_t entry);

  const editor::TableDocument& document_;
  const rom::TilesAndPalettes& graphics_;
  const editor::CleanImage* clean_ = nullptr;
  rom::PixelCanvas canvas_;
  int currentBlock_ = 0;
  std::optional<std::size_t> hovered_;
  std::vector<std::size_t> marked_;
};

}  // namespace blockworks
