// A stamp: a rectangle of entries put down together, and the entries that
// tiling cells of a grid with it writes. A single entry is a 1 x 1 stamp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rom/cellrect.h"
#include "rom/entrygrid.h"

namespace rom {

// One entry of a table set to a word.
struct EntryWrite {
  std::size_t position = 0;
  std::uint16_t word = 0;
  bool operator==(const EntryWrite&) const = default;
};

class Stamp {
 public:
  // The single entry 0.
  Stamp() : Stamp(0) {}
  // `columns` x `rows` entries, row by row. Throws std::invalid_argument
  // when either side is not positive or the words do not fill it exactly.
  Stamp(int columns, int rows, std::vector<std::uint16_t> words);
  // The single entry `word`.
  explicit Stamp(std::uint16_t word) : Stamp(1, 1, {word}) {}
  // `word` in every cell of a `columns` x `rows` stamp.
  static Stamp Filled(std::uint16_t word, int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const std::vector<std::uint16_t>& Words() const { return words_; }
  std::uint16_t At(int column, int row) const;
  // Every cell holds the same entry.
  bool IsUniform() const;
  // The cells the stamp covers with its top-left cell at `anchor`.
  CellRect Footprint(GridCell anchor) const { return {anchor.column, anchor.row, columns_, rows_}; }
  // The entry at `cell` when the stamp is repeated in every direction with
  // one copy's top-left cell at `anchor`.
  std::uint16_t TiledAt(GridCell anchor, GridCell cell) const;

  // Mirrored as a whole: the layout reversed left to right (top to bottom)
  // and every entry's X (Y) mirror flag toggled.
  Stamp FlippedX() const;
  Stamp FlippedY() const;

  bool operator==(const Stamp&) const = default;

 private:
  int columns_;
  int rows_;
  std::vector<std::uint16_t> words_;
};

// The writes that give each of `cells` (those on the grid) the entry the
// stamp tiled from `anchor` puts there, in the order of `cells`.
std::vector<EntryWrite> TileCells(const Stamp& stamp, const EntryGrid& grid, const std::vector<GridCell>& cells,
                                  GridCell anchor);

}  // namespace rom
