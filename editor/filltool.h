// Fill (F): a click fills the cells reached from the clicked one by steps
// to a cell sharing a side, through cells holding exactly its entry (all
// sixteen bits), with the brush; Shift+click replaces every cell holding
// that entry, in the whole table or in the selection. A stamp tiles the
// cells changed as if laid from the clicked cell in every direction. Only
// cells of the selection change while there is one. Each is one undo step,
// named by how many cells changed ("Fill 37 Cells", "Replace 12 Cells").
#pragma once

#include "editor/tool.h"

namespace editor {

class FillTool : public Tool {
 public:
  ToolHover hover(const ToolTarget& target, rom::GridCell cell) const override;
  void press(ToolTarget& target, rom::GridCell cell, Qt::KeyboardModifiers modifiers) override;
  void drag(ToolTarget&, rom::GridCell, rom::GridCell) override {}
  void release(ToolTarget&, rom::GridCell) override {}
};

}  // namespace editor
