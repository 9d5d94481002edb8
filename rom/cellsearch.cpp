#include "rom/cellsearch.h"

#include "rom/tileentry.h"

namespace rom {

std::vector<GridCell> FloodFill(const EntryTable& table, const EntryGrid& grid, GridCell start, const CellRect& area) {
  const CellRect bounds = area.Intersected(CellRect::Of(grid));
  if (!bounds.Contains(start)) return {};
  const std::uint16_t word = table.At(grid.PositionOf(start));
  // Read straight from the table's bytes where the area lies inside it,
  // as a fill of the whole map reads some 30,000 entries.
  const bool inside =
      grid.PositionOf({bounds.column + bounds.columns - 1, bounds.row + bounds.rows - 1}) < table.Size();
  const auto low = static_cast<std::uint8_t>(word & 0xFF);
  const auto high = static_cast<std::uint8_t>(word >> 8);
  const auto holdsWord = [&](GridCell cell) {
    const std::size_t n = grid.PositionOf(cell);
    return inside ? table.Low()[n] == low && table.High()[n] == high : table.At(n) == word;
  };
  // Cells are marked when they join, so that each joins once.
  std::vector<bool> joined(static_cast<std::size_t>(bounds.Area()), false);
  const auto indexOf = [&](GridCell cell) {
    return static_cast<std::size_t>(cell.row - bounds.row) * static_cast<std::size_t>(bounds.columns) +
           static_cast<std::size_t>(cell.column - bounds.column);
  };
  std::vector<GridCell> cells{start};
  joined[indexOf(start)] = true;
  for (std::size_t next = 0; next < cells.size(); ++next) {
    const GridCell cell = cells[next];
    for (const GridCell step : {GridCell{cell.column + 1, cell.row}, GridCell{cell.column - 1, cell.row},
                                GridCell{cell.column, cell.row + 1}, GridCell{cell.column, cell.row - 1}}) {
      if (!bounds.Contains(step) || joined[indexOf(step)] || !holdsWord(step)) continue;
      joined[indexOf(step)] = true;
      cells.push_back(step);
    }
  }
  return cells;
}

std::vector<GridCell> CellsHolding(const EntryTable& table, const EntryGrid& grid, const CellRect& area,
                                   std::uint16_t word) {
  std::vector<GridCell> cells;
  for (const GridCell cell : CellsOf(area.Intersected(CellRect::Of(grid))))
    if (table.At(grid.PositionOf(cell)) == word) cells.push_back(cell);
  return cells;
}

std::vector<std::size_t> EntriesUsingTile(const EntryTable& table, const std::vector<std::size_t>& positions,
                                          int tile) {
  std::vector<std::size_t> found;
  for (const std::size_t position : positions)
    if (TileOfWord(table.At(position)) == tile) found.push_back(position);
  return found;
}

}  // namespace rom
