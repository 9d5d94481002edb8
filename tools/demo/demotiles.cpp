// The demo sheet's catalogue: each quarter of the sheet (one graphics file)
// holds the art of one palette, kinds in the order listed, so a kind's
// variants are consecutive tile numbers.
#include <array>
#include <cstdint>

#include "tools/demo/demoart.h"

namespace demo {
namespace {

// Numbers and paints the sheet's tiles from one ordered table. PaintTiles walks the table to paint
// and Find adds up the same counts to locate an art, so numbers and pictures agree without a
// stored index. EntryOf then joins tile number, palette and mirrors into the entry that the map
// and the blocks use. Moving or resizing a row shifts the arts after it on both sides alike.
struct Kind {
  Art art;
  std::uint8_t palette;
  int count;
};

// Each palette's counts add up to 128, as 64 + 8 + 8 + 24 + 12 + 12 do for palette 4. The
// assertion below sees only the grand total, so rebalance within a palette when changing a count.
constexpr std::array<Kind, 31> kCatalogue{{
    {Art::Grass, 4, 64},        {Art::TreeTop, 4, 8},    {Art::TreeBottom, 4, 8}, {Art::Forest, 4, 24},
    {Art::Bush, 4, 12},         {Art::Meadow, 4, 12},    {Art::Water, 5, 48},     {Art::DeepWater, 5, 16},
    {Art::ShoreTop, 5, 16},     {Art::ShoreLeft, 5, 16}, {Art::ShoreBay, 5, 12},  {Art::ShoreCape, 5, 12},
    {Art::Reeds, 5, 8},         {Art::Sand, 6, 32},      {Art::Path, 6, 24},      {Art::PathEdgeTop, 6, 12},
    {Art::PathEdgeLeft, 6, 12}, {Art::PathCorner, 6, 8}, {Art::Bridge, 6, 8},     {Art::Field, 6, 16},
    {Art::Scrub, 6, 16},        {Art::Rock, 7, 24},      {Art::PeakTop, 7, 8},    {Art::PeakBottom, 7, 8},
    {Art::Cliff, 7, 16},        {Art::Wall, 7, 16},      {Art::Roof, 7, 8},       {Art::Window, 7, 8},
    {Art::Door, 7, 8},          {Art::Boulder, 7, 16},   {Art::Paving, 7, 16},
}};

constexpr int TotalTiles() {
  int total = 0;
  for (const Kind& kind : kCatalogue) total += kind.count;
  return total;
}
static_assert(TotalTiles() == rom::kSheetTiles, "the catalogue must fill the sheet exactly");

struct Placed {
  const Kind* kind;
  int first;
};

// The first tile is the sum of the counts before the match: TreeBottom starts at 64 + 8 = 72.
Placed Find(Art art) {
  int first = 0;
  for (const Kind& kind : kCatalogue) {
    if (kind.art == art) return {&kind, first};
    first += kind.count;
  }
  return {&kCatalogue[0], 0};  // unreachable: every art is catalogued
}

rom::TilePixels Paint(const Kind& kind, std::uint32_t variant) {
  switch (kind.palette) {
    case 4: return PaintGreen(kind.art, variant);
    case 5: return PaintWater(kind.art, variant);
    case 6: return PaintEarth(kind.art, variant);
    default: return PaintStone(kind.art, variant);
  }
}

}  // namespace

// Any variant is accepted, since it wraps at the art's count: TreeTop with variant 30 is tile 64 +
// 30 % 8 = 70.
int TileOf(Art art, std::uint32_t variant) {
  const Placed placed = Find(art);
  return placed.first + static_cast<int>(variant % static_cast<std::uint32_t>(placed.kind->count));
}

std::uint8_t PaletteOf(Art art) { return Find(art).kind->palette; }

rom::TileEntry EntryOf(Art art, std::uint32_t variant, bool flipX, bool flipY) {
  rom::TileEntry entry;
  entry.FlipX = flipX;
  entry.FlipY = flipY;
  entry.Palette = PaletteOf(art);
  entry.Tile = static_cast<std::uint16_t>(TileOf(art, variant));
  return entry;
}

std::array<rom::TilePixels, rom::kSheetTiles> PaintTiles() {
  std::array<rom::TilePixels, rom::kSheetTiles> tiles{};
  std::size_t next = 0;
  for (const Kind& kind : kCatalogue) {
    for (int variant = 0; variant < kind.count; ++variant) {
      // The index cannot run past the sheet, because the assertion ties the sum of the counts to
      // its size.
      tiles[next++] = Paint(kind, static_cast<std::uint32_t>(variant));
    }
  }
  return tiles;
}

// Both quarter numbers must be 0 or 1; (0, 1) copies columns 0..7 of rows 8..15.
rom::TilePixels QuarterOf(const BigTile& big, int qx, int qy) {
  Tile quarter;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      quarter.Set(x, y, big.At(8 * qx + x, 8 * qy + y));
    }
  }
  return quarter.pixels;
}

// Swapping the axes turns a top edge into a left edge, which a mirror cannot do.
Tile Transposed(const Tile& tile) {
  Tile result;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      result.Set(x, y, tile.At(y, x));
    }
  }
  return result;
}

std::uint32_t SeedOf(Art art, std::uint32_t variant) {
  return Hash(static_cast<std::uint32_t>(art) + 1, variant, 0x5EED);
}

}  // namespace demo
