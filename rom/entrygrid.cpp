#include "rom/entrygrid.h"

#include <algorithm>

namespace rom {

bool EntryGrid::Contains(GridCell cell) const {
  return cell.column >= 0 && cell.row >= 0 && cell.column < columns && cell.row < rows;
}

std::size_t EntryGrid::PositionOf(GridCell cell) const {
  return origin + static_cast<std::size_t>(cell.column) +
         static_cast<std::size_t>(stride) * static_cast<std::size_t>(cell.row);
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
                  const TilesAndPalettes& graphics) {
  DrawTileEntry(canvas, cell.column, cell.row, UnpackTileEntry(table.At(grid.PositionOf(cell))), graphics);
}

void DrawGrid(PixelCanvas& canvas, const EntryTable& table, const EntryGrid& grid, const TilesAndPalettes& graphics) {
  DrawGridRows(canvas, table, grid, 0, grid.rows, graphics);
}

void DrawGridRows(PixelCanvas& canvas, const EntryTable& table, const EntryGrid& grid, int firstRow, int endRow,
                  const TilesAndPalettes& graphics) {
  // A window wholly inside the table (its last cell shows the highest
  // entry) is drawn from the planes with no check per cell; any other is
  // drawn cell by cell, stopping where a cell lies past the table's end.
  const bool inside =
      grid.rows <= 0 || grid.columns <= 0 || grid.PositionOf({grid.columns - 1, grid.rows - 1}) < table.Size();
  for (int row = std::max(firstRow, 0); row < std::min(endRow, grid.rows); ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      if (!inside) {
        DrawGridCell(canvas, table, grid, {column, row}, graphics);
        continue;
      }
      const std::size_t n = grid.PositionOf({column, row});
      DrawTileEntry(canvas, column, row, UnpackTileEntry(table.High()[n], table.Low()[n]), graphics);
    }
  }
}

}  // namespace rom
