#include "rom/canvas.h"

#include <algorithm>

namespace rom {

PixelCanvas::PixelCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

void PixelCanvas::Fill(std::uint32_t rgb) { std::fill(pixels_.begin(), pixels_.end(), rgb); }

namespace {

void PutPixel(PixelCanvas& canvas, int x, int y, std::uint32_t rgb) {
  if (x >= 0 && y >= 0 && x < canvas.Width() && y < canvas.Height()) canvas.SetPixel(x, y, rgb);
}

// Distance of a pixel column or row from the tile's nearer edge, 0..3: the
// placeholder is drawn from it so that a mirror leaves it as it is.
int FromNearerEdge(int i) { return std::min(i, 7 - i); }

}  // namespace

void DrawTileEntry(PixelCanvas& canvas, int column, int row, const TileEntry& entry, const GraphicsSet& graphics) {
  const int left = 8 * column;
  const int top = 8 * row;
  if (entry.Tile >= kSheetTiles) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        PutPixel(canvas, left + x, top + y, (FromNearerEdge(x) / 2 + FromNearerEdge(y) / 2) % 2 ? kMissingTileInk : kMissingTilePaper);
    return;
  }
  TilePixels tile = graphics.sheet.tiles[entry.Tile];
  if (entry.FlipX) MirrorTileX(tile, tile);
  if (entry.FlipY) MirrorTileY(tile, tile);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      PutPixel(canvas, left + x, top + y, EntryColour(graphics.palettes, entry.Palette, tile[8 * y + x]));
}

}  // namespace rom
