#include "rom/cellsearch.h"

#include <cstdint>
#include <vector>

#include "rom/tileentry.h"

namespace rom {

namespace {

// What a flood fill knows of each cell of its area, row by row.
enum class FillState : std::uint8_t { Other, Open, Joined };

// Open: the cell holds `word`. Read straight from the table's planes where
// the area lies inside the table, as a fill of the whole map reads 8192.
std::vector<FillState> HoldingWord(const EntryTable& table, const EntryGrid& grid, const CellRect& area,
                                   std::uint16_t word) {
  std::vector<FillState> states(static_cast<std::size_t>(area.Area()), FillState::Other);
  const bool inside = grid.PositionOf({area.column + area.columns - 1, area.row + area.rows - 1}) < table.Size();
  const auto low = static_cast<std::uint8_t>(word);
  const auto high = static_cast<std::uint8_t>(word >> 8);
  std::size_t index = 0;
  for (int row = area.row; row < area.row + area.rows; ++row) {
    const std::size_t first = grid.PositionOf({area.column, row});
    for (std::size_t n = first; n < first + static_cast<std::size_t>(area.columns); ++n, ++index) {
      const bool holds = inside ? table.Low()[n] == low && table.High()[n] == high : table.At(n) == word;
      if (holds) states[index] = FillState::Open;
    }
  }
  return states;
}

}  // namespace

// A scanline fill: each run of open cells along a row joins at once, and
// the rows above and below are searched along the run for more, so that
// each cell is looked at a few times rather than from every side.
std::vector<GridCell> FloodFill(const EntryTable& table, const EntryGrid& grid, GridCell start, const CellRect& area) {
  const CellRect bounds = area.Intersected(CellRect::Of(grid));
  if (!bounds.Contains(start)) return {};
  std::vector<FillState> states = HoldingWord(table, grid, bounds, table.At(grid.PositionOf(start)));
  // Cells as (column, row) inside the bounds, from here on.
  const int columns = bounds.columns;
  const int rows = bounds.rows;
  const auto at = [&](int column, int row) -> FillState& {
    return states[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)];
  };
  std::vector<GridCell> seeds{{start.column - bounds.column, start.row - bounds.row}};
  while (!seeds.empty()) {
    const GridCell seed = seeds.back();
    seeds.pop_back();
    if (at(seed.column, seed.row) != FillState::Open) continue;
    int first = seed.column;
    while (first > 0 && at(first - 1, seed.row) == FillState::Open) --first;
    int end = seed.column + 1;
    while (end < columns && at(end, seed.row) == FillState::Open) ++end;
    for (int column = first; column < end; ++column) at(column, seed.row) = FillState::Joined;
    for (const int row : {seed.row - 1, seed.row + 1}) {
      if (row < 0 || row >= rows) continue;
      // One seed for each run of open cells along the joined run.
      bool inRun = false;
      for (int column = first; column < end; ++column) {
        const bool open = at(column, row) == FillState::Open;
        if (open && !inRun) seeds.push_back({column, row});
        inRun = open;
      }
    }
  }
  std::vector<GridCell> cells{start};
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const GridCell cell{bounds.column + column, bounds.row + row};
      if (at(column, row) == FillState::Joined && cell != start) cells.push_back(cell);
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
