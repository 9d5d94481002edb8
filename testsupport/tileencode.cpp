// Tiles go into the image in the planar form the game reads: per row, bit
// planes 0 and 1 interleaved, then bit plane 2 for all rows; the leftmost
// pixel is the high bit.
#include <array>
#include <cstdint>

#include "testsupport/imagebuilder.h"

namespace testsupport {

std::array<std::uint8_t, 24> EncodeTile3bpp(const rom::TilePixels& tile) {
  std::array<std::uint8_t, 24> planar{};
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      const unsigned colour = tile[static_cast<std::size_t>(8 * row + column)];
      const auto bit = static_cast<std::uint8_t>(0x80 >> column);
      const auto r = static_cast<std::size_t>(row);
      if (colour & 1) planar[2 * r] |= bit;
      if (colour & 2) planar[2 * r + 1] |= bit;
      if (colour & 4) planar[16 + r] |= bit;
    }
  }
  return planar;
}

}  // namespace testsupport
