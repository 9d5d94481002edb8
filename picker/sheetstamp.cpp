/*
 * Packs a rectangle of sheet tiles into a stamp, row by row. Mirroring reverses only the order the
 * tiles are read in; each entry's own flip flags come from `look`.
 */
#include "picker/sheetstamp.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "rom/render.h"

namespace picker {

rom::Stamp SheetStamp::StampIn(const rom::TileEntry& look) const {
  std::vector<std::uint16_t> words;
  words.reserve(static_cast<std::size_t>(tiles.Area()));
  rom::TileEntry entry = look;
  for (int row = 0; row < tiles.rows; ++row) {
    const int sheetRow = tiles.row + (mirroredY ? tiles.rows - 1 - row : row);
    for (int column = 0; column < tiles.columns; ++column) {
      // Mirrored, columns 4 to 6 are read as 6, 5, 4.
      const int sheetColumn = tiles.column + (mirroredX ? tiles.columns - 1 - column : column);
      entry.Tile = static_cast<std::uint16_t>(sheetColumn + rom::kSheetColumns * sheetRow);
      words.push_back(rom::PackTileEntryWord(entry));
    }
  }
  return {tiles.columns, tiles.rows, std::move(words)};
}

}  // namespace picker
