/*
 * Turns the image's 15-bit colour words into a table of 8-bit channels and answers colour lookups
 * from it. LoadOverworldPalettes builds the table; the other functions only read the one they are
 * given, and nothing is kept between calls. PaletteColours goes through EntryColour, so it shares
 * the shift by one entry and the black for entries outside the table.
 */
#include "rom/palette.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "rom/bytes.h"

namespace rom {

Bgr ConvertSnesColor(std::uint16_t word) {
  return Bgr{static_cast<std::uint8_t>((word >> 10 & 0x1F) << 3), static_cast<std::uint8_t>((word >> 5 & 0x1F) << 3),
             static_cast<std::uint8_t>((word & 0x1F) << 3)};
}

PaletteTable LoadOverworldPalettes(std::span<const std::uint8_t> image) {
  // Four runs of 17 words, starting 7 words apart: each run's 17th word
  // lands in the next run's first entry, which that run overwrites.
  constexpr int kRuns = 4;
  constexpr int kRunWords = 17;
  // The last run starts 42 bytes in and takes 34, ending 76 bytes past the offset, so the one size
  // check below covers every read.
  static_assert(kOverworldPaletteOffset + 14 * (kRuns - 1) + 2 * kRunWords == kOverworldPaletteEnd);
  if (image.size() < static_cast<std::size_t>(kOverworldPaletteEnd)) {
    throw RomError("the image is too short to hold the overworld palettes");
  }
  PaletteTable table{};
  for (int r = 0; r < kRuns; ++r) {
    for (int j = 0; j < kRunWords; ++j) {
      const std::size_t at = kOverworldPaletteOffset + 14 * r + 2 * j;
      const auto word = static_cast<std::uint16_t>(image[at] | image[at + 1] << 8);
      // Run 0 fills 64..80 and run 1 80..96; run 3's 17th word stays in entry 128. Entries outside
      // 64..128 stay black.
      table[64 + 16 * r + j] = ConvertSnesColor(word);
    }
  }
  return table;
}

std::uint32_t EntryColour(const PaletteTable& palettes, int palette, int colourIndex) {
  // Palette 4, index 1 is entry 64; its index 0 is entry 63, the last of the row before.
  const int entry = 16 * (palette & 7) + colourIndex - 1;
  if (entry < 0 || entry >= static_cast<int>(palettes.size())) return 0;
  const Bgr& c = palettes[static_cast<std::size_t>(entry)];
  return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}

std::uint32_t MarkColour(const PaletteTable& palettes) {
  // Yellow, cyan, red, green, orange.
  static constexpr std::uint32_t kCandidates[] = {0xFFFF00, 0x00FFFF, 0xFF0000, 0x00FF00, 0xFF8000};
  const auto channel = [](std::uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); };
  std::uint32_t best = kCandidates[0];
  // Below any real distance, so the first candidate is taken even at distance 0; on a tie the
  // earlier one stays.
  long bestDistance = -1;
  for (const std::uint32_t candidate : kCandidates) {
    long nearest = LONG_MAX;
    for (const Bgr& colour : palettes) {
      const int red = channel(candidate, 16) - colour.red;
      const int green = channel(candidate, 8) - colour.green;
      const int blue = channel(candidate, 0) - colour.blue;
      nearest = std::min<long>(nearest, red * red + green * green + blue * blue);
    }
    if (nearest > bestDistance) {
      best = candidate;
      bestDistance = nearest;
    }
  }
  return best;
}

TileColours PaletteColours(const PaletteTable& palettes, int palette) {
  TileColours colours{};
  for (int k = 0; k < static_cast<int>(colours.size()); ++k) colours[k] = EntryColour(palettes, palette, k);
  return colours;
}

}  // namespace rom
