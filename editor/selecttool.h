// Rectangle Select (R): a drag selects the rectangle of cells from the one
// pressed to the one under the pointer (cut to the grid), a click without
// a drag clears the selection. It edits nothing.
#pragma once

#include <optional>

#include "editor/tool.h"

namespace editor {

class SelectTool : public Tool {
 public:
  ToolHover hover(const ToolTarget& target, rom::GridCell cell) const override;
  void press(ToolTarget& target, rom::GridCell cell, Qt::KeyboardModifiers modifiers) override;
  void drag(ToolTarget& target, rom::GridCell from, rom::GridCell to) override;
  void release(ToolTarget& target, rom::GridCell cell) override;
  bool followsPastEdges() const override { return true; }

 private:
  std::optional<rom::GridCell> pressed_;
  bool dragged_ = false;
};

}  // namespace editor
