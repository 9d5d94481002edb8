/*
 * Works out rectangles and cell lists from column and row numbers alone, keeping no state. A
 * rectangle ends before first plus count, and the containment test, the intersection and the
 * row-by-row listing all rely on that.
 */
#include "rom/cellrect.h"

#include <algorithm>
#include <cstdlib>

namespace rom {

CellRect CellRect::Spanning(GridCell a, GridCell b) {
  const int left = std::min(a.column, b.column);
  const int top = std::min(a.row, b.row);
  // Both corners count, hence the + 1: (2,5) and (4,3) give column 2, row 3, 3 columns, 3 rows.
  return {left, top, std::max(a.column, b.column) - left + 1, std::max(a.row, b.row) - top + 1};
}

bool CellRect::Contains(GridCell cell) const {
  return cell.column >= column && cell.row >= row && cell.column < column + columns && cell.row < row + rows;
}

CellRect CellRect::Intersected(const CellRect& other) const {
  const int left = std::max(column, other.column);
  const int top = std::max(row, other.row);
  const int right = std::min(column + columns, other.column + other.columns);
  const int bottom = std::min(row + rows, other.row + other.rows);
  // Rectangles that only touch have right == left and give the all-zero rectangle, never negative
  // counts.
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

std::vector<GridCell> CellsOf(const CellRect& rect) {
  std::vector<GridCell> cells;
  cells.reserve(static_cast<std::size_t>(rect.Area()));
  for (int row = rect.row; row < rect.row + rect.rows; ++row)
    for (int column = rect.column; column < rect.column + rect.columns; ++column) cells.push_back({column, row});
  return cells;
}

// Bresenham's line.
std::vector<GridCell> CellsAlong(GridCell from, GridCell to) {
  std::vector<GridCell> cells;
  const int dx = std::abs(to.column - from.column);
  const int dy = -std::abs(to.row - from.row);
  const int stepX = from.column < to.column ? 1 : -1;
  const int stepY = from.row < to.row ? 1 : -1;
  int error = dx + dy;
  GridCell cell = from;
  for (;;) {
    cells.push_back(cell);
    if (cell == to) return cells;
    // Both tests use this one value, so a pass can step both ways: (0,0) to (2,1) goes through
    // (1,1).
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      cell.column += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      cell.row += stepY;
    }
  }
}

}  // namespace rom
