// Palette 6 art: beach sand, dirt roads with grassy verges, bridges,
// fields and scrub. Road edges have the grass above or to the left; the map
// mirrors them for the other sides. Verges meet the tile border two pixels
// deep so that road pieces join.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "tools/demo/demoart.h"

namespace demo {
namespace {

// Colour indices of this palette.
constexpr std::uint8_t kGrey = 0;
constexpr std::uint8_t kSoil = 1;
constexpr std::uint8_t kEarth = 2;
constexpr std::uint8_t kDust = 3;
constexpr std::uint8_t kLightSand = 4;
constexpr std::uint8_t kGreen = 5;
constexpr std::uint8_t kDeepGreen = 6;

// Every edge and corner tile must have this grass depth where it meets the next tile.
constexpr int kVerge = 2;

rom::TilePixels Sand(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Sand, variant);
  Tile tile;
  tile.Fill(kLightSand);
  Sprinkle(tile, seed, {{12, kDust}, {3, kEarth}});
  if (variant % 5 == 4) {  // a pebble
    // The remainder stops at 6 so that the pebble's second column and row still fit in the tile.
    const int x = static_cast<int>(Hash(seed, 1) % 7);
    const int y = static_cast<int>(Hash(seed, 2) % 7);
    tile.Set(x, y, kDust);
    tile.Set(x + 1, y, kGrey);
    tile.Set(x, y + 1, kEarth);
    tile.Set(x + 1, y + 1, kEarth);
  }
  return tile.pixels;
}

template <int N>
void Dirt(Surface<N>& surface, std::uint32_t seed) {
  surface.Fill(kDust);
  Sprinkle(surface, seed, {{14, kEarth}, {8, kLightSand}, {3, kSoil}});
}

rom::TilePixels Path(std::uint32_t variant) {
  Tile tile;
  Dirt(tile, SeedOf(Art::Path, variant));
  return tile.pixels;
}

// Grass where `isVerge` holds, a rim of darker earth along it, dirt elsewhere.
template <typename IsVerge>
Tile Roadside(IsVerge isVerge, std::uint32_t seed) {
  Tile tile;
  Dirt(tile, seed);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const auto roll = Hash(seed, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y) + 8) % 100;
      // The predicate is also asked about coordinates -1 and 8, so it must answer sensibly just
      // outside the tile; that lets the rim take account of grass across the border.
      const bool rim = isVerge(x - 1, y) || isVerge(x, y - 1) || isVerge(x + 1, y) || isVerge(x, y + 1);
      // Grass is tested first because a pixel inside the verge usually has verge neighbours too
      // and would otherwise be painted as rim.
      if (isVerge(x, y)) {
        tile.Set(x, y, roll < 12 ? kDeepGreen : kGreen);
      } else if (rim) {
        tile.Set(x, y, roll < 70 ? kEarth : kSoil);
      }
    }
  }
  return tile;
}

// The verge bows by one pixel in the middle or stays straight, by variant % 3. The sine is zero at
// columns 0 and 7, so all variants join. Variant 2 is three deep in columns 2..5 and two deep
// elsewhere; variant 0 thins to one there.
Tile PathEdgeTop(std::uint32_t variant) {
  const double swing = static_cast<double>(variant % 3) - 1.0;
  const auto edge = [=](int x) {
    if (x < 0 || x > 7) return kVerge;
    return kVerge + static_cast<int>(std::lround(0.8 * swing * std::sin(std::numbers::pi * x / 7.0)));
  };
  return Roadside([=](int x, int y) { return y < edge(x); }, SeedOf(Art::PathEdgeTop, variant));
}

// Beyond the two straight verges, grass also fills the inner corner outside a circle that touches
// both. For variant 2 the radius is 2 and the centre 4: pixel (2, 2) is 2.8 away and turns to
// grass, (3, 3) is 1.4 away and stays dirt.
Tile PathCorner(std::uint32_t variant) {
  const double radius = 1.0 + 0.5 * static_cast<double>(variant % 3);
  const double centre = kVerge + radius;
  return Roadside(
      [=](int x, int y) {
        if (x < kVerge || y < kVerge) return true;
        return x < centre && y < centre && std::hypot(x - centre, y - centre) > radius;
      },
      SeedOf(Art::PathCorner, variant));
}

// A plank deck with its rail along the top, for roads that run across.
rom::TilePixels Bridge(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Bridge, variant);
  Tile tile;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Planks are two columns wide with a dark gap before each, and the variant slides the
      // pattern sideways. Variant 0 has gaps at columns 0, 3 and 6, with light planks at 1..2,
      // darker ones at 4..5 and light again at 7.
      const bool gap = (x + static_cast<int>(variant)) % 3 == 0;
      const bool lighter = (x + static_cast<int>(variant)) / 3 % 2 == 0;
      tile.Set(x, y, gap ? kSoil : lighter ? kDust : kEarth);
    }
  }
  Sprinkle(tile, seed, {{5, kSoil}});
  // The rail comes after the sprinkled specks so that it covers them in the top two rows.
  for (int x = 0; x < 8; ++x) {
    tile.Set(x, 0, kSoil);
    tile.Set(x, 1, (x + static_cast<int>(variant)) % 4 == 0 ? kSoil : kEarth);
  }
  return tile.pixels;
}

rom::TilePixels Field(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Field, variant);
  Tile tile;
  const bool ripe = variant % 4 == 3;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool ridge = y % 2 == 0;
      tile.Set(x, y, ripe ? (ridge ? kLightSand : kDust) : (ridge ? kEarth : kSoil));
    }
  }
  if (variant % 2 == 1 && !ripe) {  // sprouts on the ridges
    for (std::uint32_t x = 0; x < 8; ++x) {
      // Doubling a number from 0 to 3 gives row 0, 2, 4 or 6, so a sprout always sits on a ridge;
      // each column gets at most one.
      const auto ridge = static_cast<int>(2 * (Hash(seed, 9, x) % 4));
      if (Chance(30, seed, x)) tile.Set(static_cast<int>(x), ridge, kGreen);
    }
  }
  Sprinkle(tile, seed + 1, {{5, ripe ? kEarth : kDust}});
  return tile.pixels;
}

rom::TilePixels Scrub(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Scrub, variant);
  Tile tile;
  tile.Fill(kLightSand);
  // The green share climbs through 18, 22, 26 and 30 as the variant goes up, then starts again.
  Sprinkle(tile, seed, {{10, kDust}, {18 + 4 * (variant % 4), kGreen}, {5, kDeepGreen}});
  return tile.pixels;
}

}  // namespace

rom::TilePixels PaintEarth(Art art, std::uint32_t variant) {
  switch (art) {
    case Art::Path: return Path(variant);
    case Art::PathEdgeTop: return PathEdgeTop(variant).pixels;
    // Transposing moves the grass from the top to the left. The offset takes a seed and a bow
    // other than those of the top edge with the same number, so the two sets are not plain copies.
    case Art::PathEdgeLeft: return Transposed(PathEdgeTop(variant + 101)).pixels;
    case Art::PathCorner: return PathCorner(variant).pixels;
    case Art::Bridge: return Bridge(variant);
    case Art::Field: return Field(variant);
    case Art::Scrub: return Scrub(variant);
    default: return Sand(variant);
  }
}

}  // namespace demo
