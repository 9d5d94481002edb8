// Rectangles of grid cells and the cells a straight line passes: the plain
// geometry the editing tools work with, in the cells of an EntryGrid.
#pragma once

#include <vector>

#include "rom/entrygrid.h"

namespace rom {

struct CellRect {
  int column = 0;
  int row = 0;
  int columns = 0;
  int rows = 0;

  // The rectangle with `a` and `b` as opposite corners, both included.
  static CellRect Spanning(GridCell a, GridCell b);
  // Every cell of a grid.
  static CellRect Of(const EntryGrid& grid) { return {0, 0, grid.columns, grid.rows}; }

  bool Empty() const { return columns <= 0 || rows <= 0; }
  int Area() const { return Empty() ? 0 : columns * rows; }
  bool Contains(GridCell cell) const;
  GridCell TopLeft() const { return {column, row}; }
  // The cells both hold; empty when they do not meet.
  CellRect Intersected(const CellRect& other) const;
  bool operator==(const CellRect&) const = default;
};

// The cells of a rectangle, row by row.
std::vector<GridCell> CellsOf(const CellRect& rect);

// The cells a straight line from `from` to `to` passes, both ends included
// and every step to a cell sharing a side or a corner with the last, so
// that joining a pointer's positions leaves no gaps.
std::vector<GridCell> CellsAlong(GridCell from, GridCell to);

}  // namespace rom
