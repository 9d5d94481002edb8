#include "rom/tiles.h"

#include <array>
#include <cstddef>

namespace rom {

namespace {
constexpr std::size_t kTileBytes = 24;

// Byte b spread over a word of eight bytes: byte c of the word is bit
// 7 - c of b, the leftmost pixel's bit first. Three planes spread and
// shifted into place make a whole row of colour indices at once.
constexpr std::array<std::uint64_t, 256> kSpread = [] {
  std::array<std::uint64_t, 256> spread{};
  for (int b = 0; b < 256; ++b)
    for (int c = 0; c < 8; ++c)
      if (b >> (7 - c) & 1) spread[b] |= std::uint64_t{1} << (8 * c);
  return spread;
}();
}  // namespace

void DecodeTile3bpp(TilePixels& destination, std::span<const std::uint8_t> source, int index) {
  const std::size_t base = kTileBytes * static_cast<std::size_t>(index);
  if (index < 0 || base + kTileBytes > source.size()) {
    destination.fill(0);
    return;
  }
  const auto tile = source.subspan(base, kTileBytes);
  for (int row = 0; row < 8; ++row) {
    const std::uint64_t pixels =
        kSpread[tile[2 * row]] | kSpread[tile[2 * row + 1]] << 1 | kSpread[tile[16 + row]] << 2;
    for (int column = 0; column < 8; ++column) {
      destination[8 * row + column] = static_cast<std::uint8_t>(pixels >> (8 * column));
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
