/*
 * Turns entry words and table positions into short texts, unpacking the word or looking up the
 * cell or block that holds the position.
 */
#include "rom/entrytext.h"

#include <cstdio>

#include "rom/blocks.h"
#include "rom/render.h"
#include "rom/tileentry.h"

namespace rom {

std::string EntryText(std::uint16_t word) {
  const TileEntry entry = UnpackTileEntry(word);
  char text[48];
  std::snprintf(text, sizeof text, "tile %u pal %u %c%c%c $%04X", static_cast<unsigned>(entry.Tile),
                static_cast<unsigned>(entry.Palette), entry.FlipX ? 'X' : '-', entry.FlipY ? 'Y' : '-',
                entry.Priority ? 'P' : '-', static_cast<unsigned>(word));
  return text;
}

std::string MapCellText(std::size_t position) {
  // The position must be one the map window shows, as the result is used without a test.
  const GridCell cell = *kMapGrid.CellOf(position);
  return "(" + std::to_string(cell.column) + "," + std::to_string(cell.row) + ")";
}

std::string BlockQuadrantText(std::size_t position) {
  const int block = *BlockOf(position);
  // Blocks are numbered from 0 inside and from 1 in the text.
  return "Block " + std::to_string(block + 1) + " of " + std::to_string(kBlockCount) + ", " +
         QuadrantName(position - BlockStart(block));
}

const char* QuadrantName(std::size_t quadrant) {
  static const char* const kNames[] = {"top left", "top right", "bottom left", "bottom right"};
  // The remainder keeps the index within the four names: 5 gives "top right".
  return kNames[quadrant % kEntriesPerBlock];
}

}  // namespace rom
