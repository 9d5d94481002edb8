#include "rom/tiles.h"

#include <cstddef>

namespace rom {

namespace {
constexpr std::size_t kTileBytes = 24;
}  // namespace

void DecodeTile3bpp(TilePixels& destination, std::span<const std::uint8_t> source, int index) {
  const std::size_t base = kTileBytes * static_cast<std::size_t>(index);
  if (index < 0 || base + kTileBytes > source.size()) {
    destination.fill(0);
    return;
  }
  const auto tile = source.subspan(base, kTileBytes);
  for (int row = 0; row < 8; ++row) {
    const std::uint8_t p0 = tile[2 * row];
    const std::uint8_t p1 = tile[2 * row + 1];
    const std::uint8_t p2 = tile[16 + row];
    for (int column = 0; column < 8; ++column) {
      const int bit = 7 - column;
      destination[8 * row + column] =
          static_cast<std::uint8_t>((p0 >> bit & 1) | (p1 >> bit & 1) << 1 | (p2 >> bit & 1) << 2);
    }
  }
}

void MirrorTileX(TilePixels& destination, const TilePixels& source) {
  const TilePixels copy = source;  // destination may be the source
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) destination[8 * r + 7 - c] = copy[8 * r + c];
}

void MirrorTileY(TilePixels& destination, const TilePixels& source) {
  const TilePixels copy = source;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) destination[8 * (7 - r) + c] = copy[8 * r + c];
}

}  // namespace rom
