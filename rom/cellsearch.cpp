#include "rom/cellsearch.h"

#include <cstdint>
#include <vector>

#include "rom/tileentry.h"

namespace rom {

namespace {

// Whether the cells of one area of a grid hold one entry, read straight
// from the table's planes where the area lies inside the table (a fill of
// the whole map reads some 25,000 entries).
class WordMatch {
 public:
  WordMatch(const EntryTable& table, const EntryGrid& grid, const CellRect& area, std::uint16_t word)
      : table_(table),
        grid_(grid),
        word_(word),
        inside_(grid.PositionOf({area.column + area.columns - 1, area.row + area.rows - 1}) < table.Size()) {}

  bool At(GridCell cell) const {
    const std::size_t n = grid_.PositionOf(cell);
    if (!inside_) return table_.At(n) == word_;
    return table_.Low()[n] == static_cast<std::uint8_t>(word_) && table_.High()[n] == word_ >> 8;
  }

 private:
  const EntryTable& table_;
  const EntryGrid& grid_;
  std::uint16_t word_;
  bool inside_;
};

}  // namespace

// A scanline fill: each run of matching cells along a row joins at once,
// and the rows above and below are searched along the run for more, so
// that each cell is looked at a few times rather than from every side.
std::vector<GridCell> FloodFill(const EntryTable& table, const EntryGrid& grid, GridCell start, const CellRect& area) {
  const CellRect bounds = area.Intersected(CellRect::Of(grid));
  if (!bounds.Contains(start)) return {};
  const WordMatch holdsWord(table, grid, bounds, table.At(grid.PositionOf(start)));
  const int left = bounds.column;
  const int right = bounds.column + bounds.columns;  // past the last column
  // Cells are marked when they join, so that each joins once.
  std::vector<std::uint8_t> joined(static_cast<std::size_t>(bounds.Area()), 0);
  const auto mark = [&](GridCell cell) -> std::uint8_t& {
    return joined[static_cast<std::size_t>(cell.row - bounds.row) * static_cast<std::size_t>(bounds.columns) +
                  static_cast<std::size_t>(cell.column - left)];
  };
  const auto open = [&](GridCell cell) { return !mark(cell) && holdsWord.At(cell); };
  std::vector<GridCell> seeds{start};
  while (!seeds.empty()) {
    const GridCell seed = seeds.back();
    seeds.pop_back();
    if (!open(seed)) continue;
    int first = seed.column;
    while (first > left && open({first - 1, seed.row})) --first;
    int end = seed.column + 1;
    while (end < right && open({end, seed.row})) ++end;
    for (int column = first; column < end; ++column) mark({column, seed.row}) = 1;
    for (const int row : {seed.row - 1, seed.row + 1}) {
      if (row < bounds.row || row >= bounds.row + bounds.rows) continue;
      // One seed for each run of open cells along the joined run.
      bool inRun = false;
      for (int column = first; column < end; ++column) {
        const bool opens = open({column, row});
        if (opens && !inRun) seeds.push_back({column, row});
        inRun = opens;
      }
    }
  }
  std::vector<GridCell> cells{start};
  for (int row = bounds.row; row < bounds.row + bounds.rows; ++row)
    for (int column = left; column < right; ++column)
      if (mark({column, row}) && GridCell{column, row} != start) cells.push_back({column, row});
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
