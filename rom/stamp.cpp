#include "rom/stamp.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "rom/tileentry.h"

namespace rom {

namespace {

// The remainder toward minus infinity, so that the stamp repeats left of
// and above its anchor too.
int FloorMod(int value, int divisor) {
  // Most cells lie on the copy at the anchor: no division for them.
  if (value >= 0 && value < divisor) return value;
  const int remainder = value % divisor;
  return remainder < 0 ? remainder + divisor : remainder;
}

}  // namespace

Stamp::Stamp(int columns, int rows, std::vector<std::uint16_t> words)
    : columns_(columns), rows_(rows), words_(std::move(words)) {
  if (columns <= 0 || rows <= 0 || words_.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
    throw std::invalid_argument("a stamp is a whole rectangle of at least one entry");
}

Stamp Stamp::Filled(std::uint16_t word, int columns, int rows) {
  return {columns, rows,
          std::vector<std::uint16_t>(static_cast<std::size_t>(std::max(columns, 0) * std::max(rows, 0)), word)};
}

std::uint16_t Stamp::At(int column, int row) const {
  return words_.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                   static_cast<std::size_t>(column));
}

bool Stamp::IsUniform() const {
  return std::all_of(words_.begin(), words_.end(), [&](std::uint16_t word) { return word == words_.front(); });
}

// The remainders lie inside the stamp: no check on the index.
std::uint16_t Stamp::TiledAt(GridCell anchor, GridCell cell) const {
  const int column = FloorMod(cell.column - anchor.column, columns_);
  const int row = FloorMod(cell.row - anchor.row, rows_);
  return words_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
}

Stamp Stamp::FlippedX() const {
  std::vector<std::uint16_t> words;
  words.reserve(words_.size());
  for (int row = 0; row < rows_; ++row)
    for (int column = columns_ - 1; column >= 0; --column)
      words.push_back(static_cast<std::uint16_t>(At(column, row) ^ kFlipXBit));
  return {columns_, rows_, std::move(words)};
}

Stamp Stamp::FlippedY() const {
  std::vector<std::uint16_t> words;
  words.reserve(words_.size());
  for (int row = rows_ - 1; row >= 0; --row)
    for (int column = 0; column < columns_; ++column)
      words.push_back(static_cast<std::uint16_t>(At(column, row) ^ kFlipYBit));
  return {columns_, rows_, std::move(words)};
}

std::vector<EntryWrite> TileCells(const Stamp& stamp, const EntryGrid& grid, const std::vector<GridCell>& cells,
                                  GridCell anchor) {
  std::vector<EntryWrite> writes;
  writes.reserve(cells.size());
  // A one-entry stamp (a fill's, a single tile's) writes its word everywhere.
  const bool single = stamp.Columns() == 1 && stamp.Rows() == 1;
  const std::uint16_t only = stamp.At(0, 0);
  for (const GridCell cell : cells) {
    if (!grid.Contains(cell)) continue;
    writes.push_back({grid.PositionOf(cell), single ? only : stamp.TiledAt(anchor, cell)});
  }
  return writes;
}

}  // namespace rom
