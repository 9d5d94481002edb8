// Whole pictures of a table, drawn entry by entry with DrawTileEntry: the
// map as the map editor shows it, the 256 blocks of the change table side
// by side, and the tile sheet as the picker shows it.
#pragma once

#include <cstddef>

#include "rom/canvas.h"
#include "rom/entryplanes.h"
#include "rom/tileentry.h"
#include "rom/tiles.h"

namespace rom {

// The map: entry n sits at column n % 32, row n / 32.
constexpr int kMapColumns = 32;
constexpr int kMapRows = 256;

// The change table's blocks: entries 2304 + 4b .. 2304 + 4b + 3 are block
// b's top-left, top-right, bottom-left and bottom-right tile.
constexpr std::size_t kFirstBlockEntry = 2304;
constexpr int kBlockCount = 256;
// The blocks overview: a 16 x 16 grid of blocks, block b at grid column
// b % 16, grid row b / 16, so 32 x 32 tiles.
constexpr int kBlockGridColumns = 16;
constexpr int kBlockOverviewTiles = 2 * kBlockGridColumns;

struct TileCell {
  int column = 0;
  int row = 0;
  bool operator==(const TileCell&) const = default;
};

// Where block entry `entry` (2304..3327) lies in the blocks overview, and
// back: tile column 2 (b % 16) + q % 2, tile row 2 (b / 16) + q / 2 for
// entry 2304 + 4b + q.
TileCell BlockOverviewCell(std::size_t entry);
std::size_t BlockOverviewEntry(TileCell cell);

// Draws all 8192 map entries into a canvas at least 256 x 2048 pixels.
void DrawMap(PixelCanvas& canvas, const EntryPlanes& map, const GraphicsSet& graphics);
// The map alone: 256 x 2048 pixels.
PixelCanvas RenderMap(const EntryPlanes& map, const GraphicsSet& graphics);

// The 256 blocks of the change table: 256 x 256 pixels.
PixelCanvas RenderBlocks(const EntryPlanes& changeTable, const GraphicsSet& graphics);

// The picker's sheet: tiles 0 .. count - 1, tile t at tile column t % 16,
// tile row t / 16, each drawn with the mirrors and palette of `look` (its
// tile number is ignored). `count` is a multiple of 16.
constexpr int kSheetColumns = 16;
// Every tile number an entry can hold; only the first kSheetTiles have pixels.
constexpr int kEntryTileNumbers = 1024;
void DrawSheet(PixelCanvas& canvas, TileEntry look, const GraphicsSet& graphics, int count = kSheetTiles);
// The sheet alone: 128 pixels wide, count / 2 pixels tall.
PixelCanvas RenderSheet(TileEntry look, const GraphicsSet& graphics, int count = kSheetTiles);

}  // namespace rom
