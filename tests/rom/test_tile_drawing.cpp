// Drawing a tile entry against the plain definition of what it shows: the
// tile copied and mirrored (horizontally first), each pixel taking palette
// entry 16p + k - 1, missing tiles a placeholder, nothing outside the
// canvas touched. Where the processor allows, whole tiles are drawn by a
// faster path than clipped ones; both must agree with the definition.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

#include "rom/canvas.h"
#include "rom/palette.h"
#include "rom/tileentry.h"
#include "rom/tiles.h"

namespace {

constexpr std::uint32_t kUntouched = 0xDEADBE;

// Random tile art, and 256 distinct colours so that any wrong palette
// entry shows.
rom::TilesAndPalettes RandomGraphics() {
  std::mt19937 random(11);
  rom::TilesAndPalettes graphics;
  for (rom::TilePixels& tile : graphics.sheet.tiles)
    for (std::uint8_t& pixel : tile) pixel = static_cast<std::uint8_t>(random() % 8);
  for (int i = 0; i < 256; ++i) {
    graphics.palettes[i] =
        rom::Bgr{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)};
  }
  return graphics;
}

// What the entry shows at pixel (x, y) of its 8 x 8 block.
std::uint32_t ExpectedPixel(const rom::TileEntry& entry, const rom::TilesAndPalettes& graphics, int x, int y) {
  if (entry.Tile >= rom::kSheetTiles) {
    // Ink where one coordinate is 2 to 5 and the other 0, 1, 6 or 7.
    auto middle = [](int i) { return i >= 2 && i <= 5; };
    return middle(x) != middle(y) ? rom::kMissingTileInk : rom::kMissingTilePaper;
  }
  rom::TilePixels tile = graphics.sheet.tiles[entry.Tile];
  if (entry.FlipX) rom::MirrorTileX(tile, tile);
  if (entry.FlipY) rom::MirrorTileY(tile, tile);
  return rom::EntryColour(graphics.palettes, entry.Palette, tile[8 * y + x]);
}

// Draws the entry at (column, row) of a canvas of untouched pixels and
// compares every pixel of the canvas with the definition.
void ExpectDrawnAsDefined(int width, int height, int column, int row, const rom::TileEntry& entry,
                          const rom::TilesAndPalettes& graphics) {
  rom::PixelCanvas canvas(width, height);
  canvas.Fill(kUntouched);
  rom::DrawTileEntry(canvas, column, row, entry, graphics);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const long bx = x - 8L * column;
      const long by = y - 8L * row;
      const bool inside = bx >= 0 && bx < 8 && by >= 0 && by < 8;
      const std::uint32_t expected =
          inside ? ExpectedPixel(entry, graphics, static_cast<int>(bx), static_cast<int>(by)) : kUntouched;
      ASSERT_EQ(canvas.Pixel(x, y), expected)
          << "pixel (" << x << ", " << y << ") of a " << width << " x " << height << " canvas, tile " << entry.Tile
          << " palette " << int{entry.Palette} << " flip x " << entry.FlipX << " y " << entry.FlipY << " at (" << column
          << ", " << row << ")";
    }
  }
}

TEST(DrawTileEntry, EveryMirrorPaletteAndPlacementMatchesTheDefinition) {
  const rom::TilesAndPalettes graphics = RandomGraphics();
  struct Canvas {
    int width, height;
  };
  // Tiles whole inside, cut at every edge and corner, and wholly outside;
  // the last pixel row and a width that is no multiple of 8 cut tiles too.
  const Canvas canvases[] = {{24, 17}, {20, 13}};
  for (const int tile : {0, 1, 255, 511, 512, 1023}) {
    for (int palette = 0; palette < 16; ++palette) {
      for (int mirrors = 0; mirrors < 4; ++mirrors) {
        rom::TileEntry entry;
        entry.Tile = static_cast<std::uint16_t>(tile);
        entry.Palette = static_cast<std::uint8_t>(palette);
        entry.FlipX = (mirrors & 1) != 0;
        entry.FlipY = (mirrors & 2) != 0;
        for (const Canvas& canvas : canvases)
          for (int row = -1; row <= 2; ++row)
            for (int column = -1; column <= 3; ++column)
              ExpectDrawnAsDefined(canvas.width, canvas.height, column, row, entry, graphics);
      }
    }
  }
}

TEST(DrawTileEntry, FarAwayPositionsDrawNothing) {
  const rom::TilesAndPalettes graphics = RandomGraphics();
  rom::TileEntry entry;
  entry.Tile = 7;
  for (const int far : {INT_MIN, INT_MIN / 8, -2, 4, INT_MAX / 8, INT_MAX}) {
    ExpectDrawnAsDefined(24, 17, far, 0, entry, graphics);
    ExpectDrawnAsDefined(24, 17, 0, far, entry, graphics);
  }
}

}  // namespace
