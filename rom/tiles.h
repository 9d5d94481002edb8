// Tile pixels: the 3-bit planar form the graphics files hold, decoded 8 x 8
// tiles, their mirrors, and the 512-tile overworld sheet.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace rom {

// One decoded 8 x 8 tile: colour indices 0..7, row-major, top row first.
using TilePixels = std::array<std::uint8_t, 64>;

// A tile is kTilePixels x kTilePixels pixels; so is every cell drawn.
constexpr int kTilePixels = 8;
constexpr int kSheetTiles = 512;

struct TileSheet {
  std::array<TilePixels, kSheetTiles> tiles{};
};

// Decodes the 24 bytes at source[24 * index] (planes 0/1 interleaved by row,
// then plane 2) into `destination`; a tile past the source's end is blank.
void DecodeTile3bpp(TilePixels& destination, std::span<const std::uint8_t> source, int index);

// Destination and source may be the same tile.
void MirrorTileX(TilePixels& destination, const TilePixels& source);
void MirrorTileY(TilePixels& destination, const TilePixels& source);

}  // namespace rom
