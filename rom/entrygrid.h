// A rectangular window onto an entry table, the way both editors show one:
// cell (column, row) is entry origin + column + stride * row. The map is the
// 32 x 256 window over its whole table; a block of the change table is the
// 2 x 2 window with stride 2 at the block's first entry.
#pragma once

#include <cstddef>
#include <optional>

#include "rom/canvas.h"
#include "rom/entrytable.h"

namespace rom {

struct GridCell {
  int column = 0;
  int row = 0;
  bool operator==(const GridCell&) const = default;
};

struct EntryGrid {
  std::size_t origin = 0;
  int columns = 0;
  int rows = 0;
  int stride = 0;  // at least `columns`

  bool Contains(GridCell cell) const;
  // The entry a contained cell shows.
  std::size_t PositionOf(GridCell cell) const;
  // The cell that shows entry `position`, if the window shows it.
  std::optional<GridCell> CellOf(std::size_t position) const;
};

// Draws the entry a contained cell shows as the 8 x 8 tile at that cell of
// the canvas (top-left pixel kTilePixels * column, kTilePixels * row).
void DrawGridCell(PixelCanvas& canvas, const EntryTable& table, const EntryGrid& grid, GridCell cell,
                  const TilesAndPalettes& graphics);
// Every cell of the window, row by row.
void DrawGrid(PixelCanvas& canvas, const EntryTable& table, const EntryGrid& grid, const TilesAndPalettes& graphics);
// Every cell of rows [firstRow, endRow) of the window (cut to its rows).
void DrawGridRows(PixelCanvas& canvas, const EntryTable& table, const EntryGrid& grid, int firstRow, int endRow,
                  const TilesAndPalettes& graphics);

}  // namespace rom
