/*
 * Draws whole tables and the tile sheet as pictures, with sizes checked before a canvas is made.
 * The map goes through DrawGrid in one call, while change-table blocks are drawn singly on a
 * scratch canvas and copied into place. DrawSheet leaves the count to its caller; RenderSheet
 * checks it first.
 */
#include "rom/render.h"

#include <stdexcept>

#include "rom/layout.h"

namespace rom {

namespace {

void CopyInto(PixelCanvas& target, const PixelCanvas& source, int left, int top) {
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) target.SetPixel(left + x, top + y, source.Pixel(x, y));
}

}  // namespace

PixelCanvas RenderMap(const EntryTable& map, const TilesAndPalettes& graphics) {
  if (map.Size() != kMapEntries) throw std::invalid_argument("the map has 8192 entries");
  PixelCanvas canvas(kTilePixels * kMapGrid.columns, kTilePixels * kMapGrid.rows);
  DrawGrid(canvas, map, kMapGrid, graphics);
  return canvas;
}

// Each block drawn as the block window's grid draws it, then put in place.
PixelCanvas RenderBlocks(const EntryTable& changeTable, const TilesAndPalettes& graphics) {
  if (changeTable.Size() != kBlockEntries) throw std::invalid_argument("the change table has 3328 entries");
  PixelCanvas canvas(kBlockPixels * kBlockGridColumns, kBlockPixels * kBlockGridColumns);
  PixelCanvas block(kBlockPixels, kBlockPixels);
  for (int b = 0; b < kBlockCount; ++b) {
    DrawGrid(block, changeTable, BlockGrid(b), graphics);
    // Blocks fill the picture row by row: with 16 columns of 16-pixel blocks, block 18 lands at x
    // 32, y 16.
    CopyInto(canvas, block, kBlockPixels * (b % kBlockGridColumns), kBlockPixels * (b / kBlockGridColumns));
  }
  return canvas;
}

void DrawSheet(PixelCanvas& canvas, TileEntry look, const TilesAndPalettes& graphics, int count) {
  for (int tile = 0; tile < count; ++tile) {
    // `look` is a copy, so the caller's entry keeps its tile number.
    look.Tile = static_cast<std::uint16_t>(tile);
    DrawTileEntry(canvas, tile % kSheetColumns, tile / kSheetColumns, look, graphics);
  }
}

PixelCanvas RenderSheet(TileEntry look, const TilesAndPalettes& graphics, int count) {
  // A partial row would be lost from the height: 40 tiles give 40 / 16 = 2 rows, yet tile 32
  // belongs in row 2, below them.
  if (count <= 0 || count > kEntryTileNumbers || count % kSheetColumns != 0) {
    throw std::invalid_argument("a sheet holds 16 to 1024 tiles, whole rows of 16");
  }
  PixelCanvas canvas(kTilePixels * kSheetColumns, kTilePixels * (count / kSheetColumns));
  DrawSheet(canvas, look, graphics, count);
  return canvas;
}

}  // namespace rom
