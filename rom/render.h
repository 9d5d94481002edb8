// Whole pictures of a table, drawn as the editors' grids draw them: the map
// as the map editor shows it, the 256 blocks of the change table side by
// side as the block editor shows each, and the tile sheet as the picker
// shows it.
#pragma once

#include <cstddef>

#include "rom/blocks.h"
#include "rom/canvas.h"
#include "rom/entrygrid.h"
#include "rom/entrytable.h"
#include "rom/tileentry.h"
#include "rom/tiles.h"

namespace rom {

// The map: entry n at column n % 32, row n / 32.
constexpr EntryGrid kMapGrid{0, 32, 256, 32};

// The map: 256 x 2048 pixels.
PixelCanvas RenderMap(const EntryTable& map, const TilesAndPalettes& graphics);
// The 256 blocks of the change table: 256 x 256 pixels.
PixelCanvas RenderBlocks(const EntryTable& changeTable, const TilesAndPalettes& graphics);

// The picker's sheet: tiles 0 .. count - 1, tile t at tile column t % 16,
// tile row t / 16, each drawn with the mirrors and palette of `look` (its
// tile number is ignored).
constexpr int kSheetColumns = 16;
void DrawSheet(PixelCanvas& canvas, TileEntry look, const TilesAndPalettes& graphics, int count = kSheetTiles);
// The sheet alone: 128 pixels wide, count / 2 pixels tall; `count` is a
// multiple of 16 up to 1024.
PixelCanvas RenderSheet(TileEntry look, const TilesAndPalettes& graphics, int count = kSheetTiles);

}  // namespace rom
