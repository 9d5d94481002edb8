#include "editor/selecttool.h"

#include <algorithm>

namespace editor {

ToolHover SelectTool::hover(const ToolTarget& target, rom::GridCell cell) const {
  if (!target.grid().Contains(cell)) return {};
  return {{cell}, {}};
}

// A press beside the grid starts from its nearest edge, so that a drag
// begun just outside still selects from the border.
void SelectTool::press(ToolTarget& target, rom::GridCell cell, Qt::KeyboardModifiers) {
  const rom::EntryGrid& grid = target.grid();
  pressed_ = rom::GridCell{std::clamp(cell.column, 0, grid.columns - 1), std::clamp(cell.row, 0, grid.rows - 1)};
  dragged_ = false;
}

void SelectTool::drag(ToolTarget& target, rom::GridCell, rom::GridCell to) {
  if (!pressed_) return;
  dragged_ = true;
  target.setSelection(rom::CellRect::Spanning(*pressed_, to));
}

void SelectTool::release(ToolTarget& target, rom::GridCell cell) {
  if (!pressed_) return;
  if (dragged_)
    target.setSelection(rom::CellRect::Spanning(*pressed_, cell));
  else
    target.setSelection(std::nullopt);
  pressed_.reset();
}

}  // namespace editor
