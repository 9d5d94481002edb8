// The geometry the editing tools work with, on small grids drawn as text:
// rectangles and their clipping, lines between cells, flood fill, finding
// cells by their entries, stamps tiled, clipped and flipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rom/cellrect.h"
#include "rom/cellsearch.h"
#include "rom/entrygrid.h"
#include "rom/entrytable.h"
#include "rom/stamp.h"
#include "rom/tileentry.h"

namespace {

using rom::CellRect;
using rom::GridCell;

// A grid drawn row by row, one character a cell; each character is the
// entry word it stands for. The grid sits at entry 3 of its table with a
// stride one wider than it, so that positions are not cells by accident.
struct Drawn {
  rom::EntryTable table;
  rom::EntryGrid grid;
};

// Cell (c, r) lands at entry 3 + c + r * (columns + 1), so {"ab", "ba"} makes a table of 9 entries
// with cell (1, 1) at entry 7. The first row sets the width: `rows` must not be empty, and the
// other rows must be as long as the first.
Drawn Draw(const std::vector<std::string>& rows) {
  const int columns = static_cast<int>(rows.front().size());
  const rom::EntryGrid grid{3, columns, static_cast<int>(rows.size()), columns + 1};
  // Room for the 3 entries before the grid and for one spare entry after each row, which belongs
  // to no cell. Code that mixes up the stride and the width runs into these.
  rom::EntryTable table(3 + rows.size() * static_cast<std::size_t>(columns + 1));
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < columns; ++column)
      table.Set(grid.PositionOf({column, row}), static_cast<std::uint8_t>(rows[row][column]));
  return {table, grid};
}

// The cells as text: '#' for each cell in `cells`, '.' for the others.
std::vector<std::string> Picture(const rom::EntryGrid& grid, const std::vector<GridCell>& cells) {
  std::vector<std::string> rows(static_cast<std::size_t>(grid.rows), std::string(grid.columns, '.'));
  // `at` throws for a cell off the grid, a negative one too since it turns into a huge index, so a
  // stray cell fails the test instead of writing elsewhere. A cell listed twice looks like one
  // here, which is why the flood fill test counts its cells as well.
  for (const GridCell cell : cells) rows.at(cell.row).at(cell.column) = '#';
  return rows;
}

TEST(CellRect, SpanningIntersectingAndContaining) {
  // Both corners belong to the rectangle and may come in either order: columns 1 to 5 are 5 wide,
  // rows 2 to 7 are 6 high.
  EXPECT_EQ(CellRect::Spanning({5, 2}, {1, 7}), (CellRect{1, 2, 5, 6}));
  EXPECT_EQ(CellRect::Spanning({3, 3}, {3, 3}), (CellRect{3, 3, 1, 1}));
  struct Case {
    CellRect a, b, both;
  };
  // An intersection without cells has to compare equal to a default CellRect, wherever the two
  // rectangles lie. In the clipped case columns -2 to 1 and rows -3 to 0 leave columns 0 and 1 of
  // row 0.
  const Case cases[] = {
      {{0, 0, 4, 4}, {2, 1, 5, 5}, {2, 1, 2, 3}},       // overlapping
      {{0, 0, 4, 4}, {4, 0, 2, 2}, {}},                 // touching sides share no cell
      {{-2, -3, 4, 4}, {0, 0, 32, 256}, {0, 0, 2, 1}},  // clipped to a grid at its corner
      {{1, 1, 2, 2}, {0, 0, 32, 256}, {1, 1, 2, 2}},    // inside
      {{0, 0, 0, 5}, {0, 0, 9, 9}, {}},                 // empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Intersected(c.b), c.both);
    EXPECT_EQ(c.b.Intersected(c.a), c.both);
  }
  // Columns 2 and 3 of row 3: the first column or row past the size is outside already, and the
  // cells are listed from left to right.
  const CellRect rect{2, 3, 2, 1};
  EXPECT_TRUE(rect.Contains({3, 3}));
  EXPECT_FALSE(rect.Contains({4, 3}));
  EXPECT_FALSE(rect.Contains({2, 4}));
  EXPECT_EQ(rom::CellsOf(rect), (std::vector<GridCell>{{2, 3}, {3, 3}}));
  EXPECT_TRUE(rom::CellsOf(CellRect{}).empty());
}

// Every step goes to a neighbour (side or corner), the line starts and ends
// where asked, and it runs as straight as cells allow.
TEST(CellsAlong, StepsToNeighboursFromEndToEnd) {
  // A single cell, both directions along a row, a diagonal, steep and shallow slopes, and ends at
  // negative cells, since a line need not stay on a grid.
  const std::pair<GridCell, GridCell> lines[] = {
      {{4, 4}, {4, 4}}, {{0, 0}, {7, 0}}, {{7, 0}, {0, 0}},   {{3, 9}, {3, -2}},
      {{0, 0}, {5, 5}}, {{0, 0}, {2, 9}}, {{-4, 6}, {11, 1}}, {{31, 255}, {0, 0}},
  };
  for (const auto& [from, to] : lines) {
    SCOPED_TRACE(testing::Message() << from.column << "," << from.row << " to " << to.column << "," << to.row);
    const std::vector<GridCell> cells = rom::CellsAlong(from, to);
    ASSERT_EQ(cells.front(), from);
    ASSERT_EQ(cells.back(), to);
    // With one cell more than the longer side and no step beyond a neighbour, each step must
    // advance by exactly one along that side. From (-4, 6) to (11, 1) the sides are 15 and 5, so
    // the line has 16 cells.
    const int longest = std::max(std::abs(to.column - from.column), std::abs(to.row - from.row));
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(longest + 1)) << "one cell a step along the longer side";
    for (std::size_t i = 1; i < cells.size(); ++i) {
      EXPECT_LE(std::abs(cells[i].column - cells[i - 1].column), 1);
      EXPECT_LE(std::abs(cells[i].row - cells[i - 1].row), 1);
    }
  }
}

TEST(FloodFill, FillsTheConnectedCellsOfExactlyTheStartsEntry) {
  struct Case {
    const char* what;
    std::vector<std::string> grid;
    GridCell start;
    CellRect area;
    std::vector<std::string> filled;
  };
  // Larger than each grid below, so the fill has to stop at the grid's own edges and not at the
  // area's.
  const CellRect all{0, 0, 99, 99};
  // The start beside the grid, (2, 0) on a grid 2 wide, would be entry 5, the spare one after the
  // first row: it exists in the table, so only a check against the grid keeps it out. The area
  // {-5, -5, 6, 6} ends at column 0 and row 0, which leaves a single cell.
  const Case cases[] = {
      {"one cell alone", {"aba", "bcb", "aba"}, {1, 1}, all, {"...", ".#.", "..."}},
      {"no step across a corner", {"ab", "ba"}, {0, 0}, all, {"#.", ".."}},
      {"a ring, not its hole",
       {"......", ".oooo.", ".o..o.", ".oooo."},
       {1, 1},
       all,
       {"......", ".####.", ".#..#.", ".####."}},
      {"around a ring, not into its hole",
       {"......", ".oooo.", ".o..o.", ".oooo."},
       {0, 0},
       all,
       {"######", "#....#", "#....#", "#....#"}},
      {"the hole alone",
       {"......", ".oooo.", ".o..o.", ".oooo."},
       {2, 2},
       all,
       {"......", "......", "..##..", "......"}},
      {"the whole grid", {"xxxx", "xxxx", "xxxx"}, {3, 2}, all, {"####", "####", "####"}},
      {"a comb reached through its back, up every tooth",
       {"x.x.x", "x.x.x", "xxxxx"},
       {0, 0},
       all,
       {"#.#.#", "#.#.#", "#####"}},
      {"a spiral, in and out again",
       {"xxxxx", "....x", "xxx.x", "x...x", "xxxxx"},
       {0, 2},
       all,
       {"#####", "....#", "###.#", "#...#", "#####"}},
      {"from the last corner", {"xxy", "xyy", "yyy"}, {2, 2}, all, {"..#", ".##", "###"}},
      {"confined to a selection", {"xxxx", "xxxx", "xxxx"}, {1, 1}, {1, 0, 2, 2}, {".##.", ".##.", "...."}},
      {"a start outside the selection fills nothing", {"xxxx", "xxxx"}, {0, 0}, {1, 0, 2, 2}, {"....", "...."}},
      {"a start beside the grid fills nothing", {"xx", "xx"}, {2, 0}, all, {"..", ".."}},
      {"a selection beyond the grid is cut to it", {"xx", "xx"}, {0, 0}, {-5, -5, 6, 6}, {"#.", ".."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Drawn drawn = Draw(c.grid);
    const std::vector<GridCell> cells = rom::FloodFill(drawn.table, drawn.grid, c.start, c.area);
    EXPECT_EQ(Picture(drawn.grid, cells), c.filled);
    // The picture hides duplicates, so the cells are counted again as a set. The start must also
    // come first in any fill that isn't empty.
    std::set<std::pair<int, int>> distinct;
    for (const GridCell cell : cells) distinct.insert({cell.column, cell.row});
    EXPECT_EQ(distinct.size(), cells.size()) << "each cell once";
    if (!cells.empty()) EXPECT_EQ(cells.front(), c.start);
  }
}

// Entries that differ in any bit are different entries: priority and
// mirrors count as much as the tile.
TEST(FloodFill, EveryBitOfTheEntryCounts) {
  // The last value is spelled as a 16-bit type because a braced list in a range-for must have
  // elements of one type; it is a bit that no drawn character can set.
  for (const std::uint16_t bit : {rom::kPriorityBit, rom::kFlipXBit, rom::kFlipYBit, std::uint16_t{1 << 10}}) {
    Drawn drawn = Draw({"xxx"});
    // Only the middle of three cells changes. The fill from column 0 must stop there, and column 2
    // stays out although it still holds the start's entry.
    drawn.table.Set(drawn.grid.PositionOf({1, 0}), static_cast<std::uint16_t>('x' | bit));
    EXPECT_EQ(Picture(drawn.grid, rom::FloodFill(drawn.table, drawn.grid, {0, 0}, CellRect::Of(drawn.grid))),
              (std::vector<std::string>{"#.."}))
        << std::hex << bit;
  }
}

// On random grids of two entries, the fill is every cell joined to the
// start through cells holding its entry, found here the slow way: by
// joining neighbours until nothing more joins.
TEST(FloodFill, MatchesJoiningNeighboursUntilNothingJoins) {
  // A fixed seed, so that a failing round comes up again on the next run with the same C library.
  std::srand(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> rows(9, std::string(11, '.'));
    for (std::string& row : rows)
      for (char& cell : row) cell = std::rand() % 3 == 0 ? 'o' : 'x';
    const Drawn drawn = Draw(rows);
    // Braces evaluate from left to right, so the column is always drawn before the row.
    const GridCell start{std::rand() % 11, std::rand() % 9};
    // Odd rounds use the whole grid, even ones columns 1 to 8 of rows 2 to 7. A start outside that
    // area marks nothing below, so the expected picture stays blank.
    const CellRect area = round % 2 ? CellRect::Of(drawn.grid) : CellRect{1, 2, 8, 6};
    std::vector<std::string> expected(9, std::string(11, '.'));
    if (area.Contains(start)) expected[start.row][start.column] = '#';
    // Sweeps until one marks nothing. A sweep that goes on has marked at least one of the 99
    // cells, so the loop ends.
    for (bool joined = true; joined;) {
      joined = false;
      for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 11; ++column) {
          // Only sides count, not corners, and each test of the border comes before the index it
          // guards.
          const bool besideJoined =
              (column > 0 && expected[row][column - 1] == '#') || (column < 10 && expected[row][column + 1] == '#') ||
              (row > 0 && expected[row - 1][column] == '#') || (row < 8 && expected[row + 1][column] == '#');
          if (expected[row][column] == '.' && besideJoined && area.Contains({column, row}) &&
              rows[row][column] == rows[start.row][start.column]) {
            expected[row][column] = '#';
            joined = true;
          }
        }
      }
    }
    EXPECT_EQ(Picture(drawn.grid, rom::FloodFill(drawn.table, drawn.grid, start, area)), expected) << "round " << round;
  }
}

TEST(FloodFill, TheWholeMap) {
  // Here the stride equals the width and the grid starts at entry 0, so the 32 * 256 cells are
  // exactly the table's 8192 entries. A new table holds the same entry throughout, so the fill
  // reaches them all.
  const rom::EntryGrid map{0, 32, 256, 32};
  const rom::EntryTable table(8192);
  EXPECT_EQ(rom::FloodFill(table, map, {17, 200}, CellRect::Of(map)).size(), 8192u);
}

TEST(CellSearch, CellsHoldingAnEntryAndEntriesUsingATile) {
  const Drawn drawn = Draw({"abca", "aaba", "cbaa"});
  // Unlike a fill, the search needs no connection: the cells at the left and those at the right
  // touch only at a corner, and both groups are found.
  EXPECT_EQ(Picture(drawn.grid, rom::CellsHolding(drawn.table, drawn.grid, CellRect::Of(drawn.grid), 'a')),
            (std::vector<std::string>{"#..#", "##.#", "..##"}));
  // The area runs past the 4 x 3 grid and is cut to it.
  EXPECT_EQ(Picture(drawn.grid, rom::CellsHolding(drawn.table, drawn.grid, {1, 1, 9, 9}, 'a')),
            (std::vector<std::string>{"....", ".#.#", "..##"}));

  rom::EntryTable table(6);
  // Entries 0, 1, 3 and 4 use tile 117 with different flips, palettes and priority, none of which
  // may affect the match; entries 2 and 5 use other tiles.
  const std::uint16_t words[] = {117,
                                 117 | rom::kFlipXBit | 3 << rom::kPaletteShift,
                                 118,
                                 117 | rom::kPriorityBit,
                                 117 | 7 << rom::kPaletteShift | rom::kFlipYBit,
                                 0};
  for (std::size_t n = 0; n < 6; ++n) table.Set(n, words[n]);
  EXPECT_EQ(rom::EntriesUsingTile(table, {0, 1, 2, 3, 4, 5}, 117), (std::vector<std::size_t>{0, 1, 3, 4}));
  EXPECT_EQ(rom::EntriesUsingTile(table, {5, 3, 2}, 117), (std::vector<std::size_t>{3})) << "only those asked";
}

// A 3 x 2 stamp "ABC/DEF" tiled from an anchor repeats in every direction.
TEST(Stamp, TilingRepeatsFromTheAnchorInEveryDirection) {
  const rom::Stamp stamp(3, 2, {'A', 'B', 'C', 'D', 'E', 'F'});
  struct Case {
    GridCell anchor, cell;
    char expected;
  };
  // Cells left of or above the anchor need a remainder that isn't negative, while C++ gives -1 % 3
  // as -1. From anchor (5, 5), cell (2, 4) is offset by (-3, -1), which wraps to column 0 of row
  // 1, 'D'.
  const Case cases[] = {
      {{0, 0}, {0, 0}, 'A'}, {{0, 0}, {2, 1}, 'F'}, {{0, 0}, {3, 0}, 'A'},   {{0, 0}, {4, 3}, 'E'},
      {{5, 5}, {4, 5}, 'C'}, {{5, 5}, {2, 4}, 'D'}, {{5, 5}, {-1, -1}, 'A'}, {{-2, 1}, {0, 0}, 'F'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stamp.TiledAt(c.anchor, c.cell), c.expected)
        << c.anchor.column << "," << c.anchor.row << " -> " << c.cell.column << "," << c.cell.row;
}

// Placing a stamp writes its footprint cut to the grid: nothing wraps into
// the next row and nothing lands past the grid's cells in its table.
TEST(Stamp, PlacingIsClippedToTheGrid) {
  const rom::Stamp stamp(2, 2, {'A', 'B', 'C', 'D'});
  const rom::EntryGrid grid{3, 4, 3, 5};  // cell (c, r) is entry 3 + c + 5r
  struct Case {
    GridCell anchor;
    std::vector<rom::EntryWrite> writes;
  };
  // At (3, 0) the stamp's right column falls off the grid: 'B' would go to entry 7, the spare one
  // between rows, so only 'A' and 'C' are written. At (-1, -1) only 'D' reaches cell (0, 0), entry
  // 3.
  const Case cases[] = {
      {{1, 1}, {{9, 'A'}, {10, 'B'}, {14, 'C'}, {15, 'D'}}},
      {{3, 0}, {{6, 'A'}, {11, 'C'}}},
      {{3, 2}, {{16, 'A'}}},
      {{-1, -1}, {{3, 'D'}}},
      {{4, 0}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<GridCell> cells = rom::CellsOf(stamp.Footprint(c.anchor).Intersected(CellRect::Of(grid)));
    EXPECT_EQ(rom::TileCells(stamp, grid, cells, c.anchor), c.writes) << c.anchor.column << "," << c.anchor.row;
  }
  // TileCells checks the cells itself too, without the caller cutting them first: (9, 9) is
  // dropped and (0, 0) still written.
  EXPECT_EQ(rom::TileCells(stamp, grid, {{9, 9}, {0, 0}}, {0, 0}), (std::vector<rom::EntryWrite>{{3, 'A'}}))
      << "cells off the grid are left out";
}

TEST(Stamp, FlippingMirrorsTheLayoutAndTogglesEveryEntrysFlag) {
  const std::uint16_t x = rom::kFlipXBit;
  const std::uint16_t y = rom::kFlipYBit;
  // One entry starts with the x flag set and another with the y flag, to show that a flip toggles
  // the flag and doesn't just set it.
  const rom::Stamp stamp(3, 2, {1, 2, static_cast<std::uint16_t>(3 | x), 4, static_cast<std::uint16_t>(5 | y), 6});
  // Each row is reversed: 3 | x moves to the front and loses its flag, while 1 goes to the end and
  // gains one.
  EXPECT_EQ(stamp.FlippedX(), rom::Stamp(3, 2,
                                         {static_cast<std::uint16_t>(3), static_cast<std::uint16_t>(2 | x),
                                          static_cast<std::uint16_t>(1 | x), static_cast<std::uint16_t>(6 | x),
                                          static_cast<std::uint16_t>(5 | x | y), static_cast<std::uint16_t>(4 | x)}));
  // The rows trade places and keep their order from left to right; 5 | y loses its flag.
  EXPECT_EQ(stamp.FlippedY(), rom::Stamp(3, 2,
                                         {static_cast<std::uint16_t>(4 | y), static_cast<std::uint16_t>(5),
                                          static_cast<std::uint16_t>(6 | y), static_cast<std::uint16_t>(1 | y),
                                          static_cast<std::uint16_t>(2 | y), static_cast<std::uint16_t>(3 | x | y)}));
  EXPECT_EQ(stamp.FlippedX().FlippedX(), stamp);
  EXPECT_EQ(stamp.FlippedX().FlippedY(), stamp.FlippedY().FlippedX()) << "both ways is a half turn";
  // A stamp of one cell has no layout to mirror, but its entry's flag must still toggle.
  const rom::Stamp one(static_cast<std::uint16_t>(7 | rom::kPriorityBit));
  EXPECT_EQ(one.FlippedX().At(0, 0), 7 | rom::kPriorityBit | x) << "priority and the rest stay";
}

TEST(Stamp, IsAWholeRectangle) {
  EXPECT_THROW(rom::Stamp(2, 2, {1, 2, 3}), std::invalid_argument);
  // No entries match a size of 0 * 1, so the count alone would pass; a side of zero has to be
  // refused for itself.
  EXPECT_THROW(rom::Stamp(0, 1, {}), std::invalid_argument);
  EXPECT_THROW(rom::Stamp::Filled(5, -1, 2), std::invalid_argument);
  EXPECT_TRUE(rom::Stamp::Filled(5, 2, 3).IsUniform());
  EXPECT_FALSE(rom::Stamp(2, 1, {5, 6}).IsUniform());
}

}  // namespace
