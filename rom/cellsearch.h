// Finding cells of a grid by the entries they hold: the 4-connected area
// of one entry (flood fill), every cell holding an entry, every cell using
// a tile number.
#pragma once

#include <cstdint>
#include <vector>

#include "rom/cellrect.h"
#include "rom/entrygrid.h"
#include "rom/entrytable.h"

namespace rom {

// The cells reached from `start` by steps to a cell sharing a side, through
// cells of `area` that hold exactly the entry `start` holds (all sixteen
// bits); `start` first, then the others row by row. None when `start` lies
// outside `area` or the grid.
std::vector<GridCell> FloodFill(const EntryTable& table, const EntryGrid& grid, GridCell start, const CellRect& area);

// The cells of `area` (cut to the grid) holding exactly `word`, row by row.
std::vector<GridCell> CellsHolding(const EntryTable& table, const EntryGrid& grid, const CellRect& area,
                                   std::uint16_t word);

// The entries of `positions` whose tile number is `tile`, whatever their
// palette, mirrors and priority, in the order given.
std::vector<std::size_t> EntriesUsingTile(const EntryTable& table, const std::vector<std::size_t>& positions, int tile);

}  // namespace rom
