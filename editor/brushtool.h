// Brush (B): a press puts the brush's stamp down with its top-left cell on
// the cell pressed, clipped at the grid's edges and to the selection. A
// drag goes on along every cell the pointer crosses: a stamp of one entry
// (the picker's tile, alone or 2 x 2) goes down on each of them, a stamp of
// different entries at steps of its size from the first cell, so that its
// pattern continues. A stroke is one undo step.
#pragma once

#include <set>
#include <utility>

#include "editor/tool.h"

namespace editor {

class BrushTool : public Tool {
 public:
  ToolHover hover(const ToolTarget& target, rom::GridCell cell) const override;
  void press(ToolTarget& target, rom::GridCell cell, Qt::KeyboardModifiers modifiers) override;
  void drag(ToolTarget& target, rom::GridCell from, rom::GridCell to) override;
  void release(ToolTarget& target, rom::GridCell cell) override;

 private:
  // Where the stamp goes down when the pointer enters `cell`.
  rom::GridCell anchorFor(rom::GridCell cell) const;
  void placeAt(ToolTarget& target, rom::GridCell cell);

  bool stroking_ = false;
  StampBrush brush_;
  rom::GridCell first_;
  std::set<std::pair<int, int>> anchors_;  // where the stroke put the stamp down
};

}  // namespace editor
