// Whole pictures of a table, drawn as the editors' grids draw them: the map
// as the map editor shows it, the 256 blocks of the change table side by
// side as the block editor shows each, and the tile sheet as the picker
// shows it.
#pragma once

#include <cstddef>

#include "rom/canvas.h"
#include "rom/entrygrid.h"
#include "rom/entrytable.h"
#include "rom/tileentry.h"
#include "rom/tiles.h"

namespace rom {

// The map: entry n at column n % 32, row n / 32.
constexpr EntryGrid kMapGrid{0, 32, 256, 32};

// The change table's blocks: block b is entries 2304 + 4b .. 2304 + 4b + 3,
// its top-left, top-right, bottom-left and bottom-right tile.
constexpr std::size_t kFirstBlockEntry = 2304;
constexpr int kBlockCount = 256;
constexpr EntryGrid BlockGrid(int block) { return {kFirstBlockEntry + 4 * static_cast<std::size_t>(block), 2, 2, 2}; }

// The blocks overview: a 16 x 16 grid of blocks, block b at grid column
// b % 16, grid row b / 16, so 32 x 32 tiles.
constexpr int kBlockGridColumns = 16;
constexpr int kBlockOverviewTiles = 2 * kBlockGridColumns;

// Where block entry `entry` (2304..3327) lies in the blocks overview, and
// back: tile column 2 (b % 16) + q % 2, tile row 2 (b / 16) + q / 2 for
// entry 2304 + 4b + q. Throw std::out_of_range outside.
GridCell BlockOverviewCell(std::size_t entry);
std::size_t BlockOverviewEntry(GridCell cell);

// The map: 256 x 2048 pixels.
PixelCanvas RenderMap(const EntryTable& map, const GraphicsSet& graphics);
// The 256 blocks of the change table: 256 x 256 pixels.
PixelCanvas RenderBlocks(const EntryTable& changeTable, const GraphicsSet& graphics);

// The picker's sheet: tiles 0 .. count - 1, tile t at tile column t % 16,
// tile row t / 16, each drawn with the mirrors and palette of `look` (its
// tile number is ignored).
constexpr int kSheetColumns = 16;
// Every tile number an entry can hold; only the first kSheetTiles have pixels.
constexpr int kEntryTileNumbers = 1024;
void DrawSheet(PixelCanvas& canvas, TileEntry look, const GraphicsSet& graphics, int count = kSheetTiles);
// The sheet alone: 128 pixels wide, count / 2 pixels tall; `count` is a
// multiple of 16 up to 1024.
PixelCanvas RenderSheet(TileEntry look, const GraphicsSet& graphics, int count = kSheetTiles);

}  // namespace rom
