#include "editor/brushtool.h"

#include "rom/cellrect.h"

namespace editor {

namespace {

// The cells the stamp changes with its top-left cell at `anchor`, row by
// row: its footprint inside the grid and the selection.
std::vector<rom::GridCell> StampCells(const ToolTarget& target, const rom::Stamp& stamp, rom::GridCell anchor) {
  return rom::CellsOf(stamp.Footprint(anchor).Intersected(target.editableArea()));
}

// Rounds toward minus infinity.
int StepStart(int offset, int size) { return (offset >= 0 ? offset : offset - size + 1) / size * size; }

}  // namespace

// Only a cell on the grid takes the stamp, as only a press there places it.
ToolHover BrushTool::hover(const ToolTarget& target, rom::GridCell cell) const {
  if (!target.grid().Contains(cell)) return {};
  const StampBrush brush = target.brush();
  ToolHover shown{StampCells(target, brush.stamp, cell), {}};
  if (brush.previewed)
    for (const rom::GridCell covered : shown.cells) shown.preview.push_back(brush.stamp.TiledAt(cell, covered));
  return shown;
}

void BrushTool::press(ToolTarget& target, rom::GridCell cell, Qt::KeyboardModifiers) {
  if (!target.brushReady()) return;
  stroking_ = true;
  brush_ = target.brush();
  first_ = cell;
  anchors_.clear();
  target.document().beginStroke(QStringLiteral("Paint Stroke"));
  placeAt(target, cell);
}

void BrushTool::drag(ToolTarget& target, rom::GridCell from, rom::GridCell to) {
  if (!stroking_) return;
  for (const rom::GridCell cell : rom::CellsAlong(from, to)) placeAt(target, cell);
}

void BrushTool::release(ToolTarget& target, rom::GridCell) {
  if (!stroking_) return;
  stroking_ = false;
  anchors_.clear();
  target.document().endStroke();
}

rom::GridCell BrushTool::anchorFor(rom::GridCell cell) const {
  if (brush_.stamp.IsUniform()) return cell;
  const int columns = brush_.stamp.Columns();
  const int rows = brush_.stamp.Rows();
  return {first_.column + StepStart(cell.column - first_.column, columns),
          first_.row + StepStart(cell.row - first_.row, rows)};
}

void BrushTool::placeAt(ToolTarget& target, rom::GridCell cell) {
  if (!target.grid().Contains(cell)) return;
  const rom::GridCell anchor = anchorFor(cell);
  if (!anchors_.insert({anchor.column, anchor.row}).second) return;
  const std::vector<rom::GridCell> cells = StampCells(target, brush_.stamp, anchor);
  target.document().edit(brush_.placing, rom::TileCells(brush_.stamp, target.grid(), cells, anchor));
}

}  // namespace editor
