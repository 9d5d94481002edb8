#include "rom/render.h"

#include <stdexcept>

#include "rom/layout.h"

namespace rom {

TileCell BlockOverviewCell(std::size_t entry) {
  if (entry < kFirstBlockEntry || entry >= kBlockEntries) throw std::out_of_range("not a block entry");
  const auto offset = static_cast<int>(entry - kFirstBlockEntry);
  const int block = offset / 4;
  const int quadrant = offset % 4;
  return {2 * (block % kBlockGridColumns) + quadrant % 2, 2 * (block / kBlockGridColumns) + quadrant / 2};
}

std::size_t BlockOverviewEntry(TileCell cell) {
  if (cell.column < 0 || cell.row < 0 || cell.column >= kBlockOverviewTiles || cell.row >= kBlockOverviewTiles) {
    throw std::out_of_range("not a cell of the blocks overview");
  }
  const int block = cell.row / 2 * kBlockGridColumns + cell.column / 2;
  const int quadrant = cell.row % 2 * 2 + cell.column % 2;
  return kFirstBlockEntry + static_cast<std::size_t>(4 * block + quadrant);
}

void DrawMap(PixelCanvas& canvas, const EntryPlanes& map, const GraphicsSet& graphics) {
  if (map.Size() != kMapEntries) throw std::invalid_argument("the map has 8192 entries");
  for (std::size_t n = 0; n < kMapEntries; ++n) {
    const auto cell = static_cast<int>(n);
    DrawTileEntry(canvas, cell % kMapColumns, cell / kMapColumns, map.At(n), graphics);
  }
}

PixelCanvas RenderMap(const EntryPlanes& map, const GraphicsSet& graphics) {
  PixelCanvas canvas(8 * kMapColumns, 8 * kMapRows);
  DrawMap(canvas, map, graphics);
  return canvas;
}

PixelCanvas RenderBlocks(const EntryPlanes& changeTable, const GraphicsSet& graphics) {
  if (changeTable.Size() != kBlockEntries) throw std::invalid_argument("the change table has 3328 entries");
  PixelCanvas canvas(8 * kBlockOverviewTiles, 8 * kBlockOverviewTiles);
  for (std::size_t n = kFirstBlockEntry; n < kBlockEntries; ++n) {
    const TileCell cell = BlockOverviewCell(n);
    DrawTileEntry(canvas, cell.column, cell.row, changeTable.At(n), graphics);
  }
  return canvas;
}

void DrawSheet(PixelCanvas& canvas, TileEntry look, const GraphicsSet& graphics, int count) {
  for (int tile = 0; tile < count; ++tile) {
    look.Tile = static_cast<std::uint16_t>(tile);
    DrawTileEntry(canvas, tile % kSheetColumns, tile / kSheetColumns, look, graphics);
  }
}

PixelCanvas RenderSheet(TileEntry look, const GraphicsSet& graphics, int count) {
  if (count <= 0 || count > kEntryTileNumbers || count % kSheetColumns != 0) {
    throw std::invalid_argument("a sheet holds 16 to 1024 tiles, whole rows of 16");
  }
  PixelCanvas canvas(8 * kSheetColumns, 8 * (count / kSheetColumns));
  DrawSheet(canvas, look, graphics, count);
  return canvas;
}

}  // namespace rom
