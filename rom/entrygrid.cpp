#include "rom/entrygrid.h"

namespace rom {

bool EntryGrid::Contains(GridCell cell) const {
  return cell.column >= 0 && cell.row >= 0 && cell.column < columns && cell.row < rows;
}

std::size_t EntryGrid::PositionOf(GridCell cell) const {
  return origin + static_cast<std::size_t>(cell.column) + static_cast<std::size_t>(stride) * static_cast<std::size_t>(cell.row);
}

std::optional<GridCell> EntryGrid::CellOf(std::size_t position) const {
  if (position < origin || stride <= 0) return std::nullopt;
  const std::size_t offset = position - origin;
  const auto width = static_cast<std::size_t>(stride);
  const GridCell cell{static_cast<int>(offset % width), static_cast<int>(offset / width)};
  if (offset / width >= static_cast<std::size_t>(rows) || !Contains(cell)) return std::nullopt;
  return cell;
}

void DrawGridCell(PixelCanvas& canvas, const EntryTable& table, const EntryGrid& grid, GridCell cell,
                  const GraphicsSet& graphics) {
  DrawTileEntry(canvas, cell.column, cell.row, UnpackTileEntry(table.At(grid.PositionOf(cell))), graphics);
}

void DrawGrid(PixelCanvas& canvas, const EntryTable& table, const EntryGrid& grid, const GraphicsSet& graphics) {
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column) DrawGridCell(canvas, table, grid, {column, row}, graphics);
}

}  // namespace rom
