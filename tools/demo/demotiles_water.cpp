// Palette 5 art: open and deep water, reeds, and the shore pieces. Every
// shore piece has its sand above or to the left of the water; the map turns
// them to face any other way with the tile mirrors. Where a shore piece
// meets the tile's border the sand line sits at three pixels, so pieces
// join whatever their neighbours are.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "tools/demo/demoart.h"

namespace demo {
namespace {

// Colour indices of this palette.
constexpr std::uint8_t kDeep = 1;
constexpr std::uint8_t kWater = 2;
constexpr std::uint8_t kShallow = 3;
constexpr std::uint8_t kFoam = 4;
constexpr std::uint8_t kSand = 5;
constexpr std::uint8_t kWetSand = 6;
constexpr std::uint8_t kShoreGrass = 7;

constexpr int kShoreLine = 3;

int Wrap(int value) { return (value % 8 + 8) % 8; }

void Wave(Tile& tile, int x, int y, std::uint8_t crest, std::uint8_t foam) {
  tile.Set(Wrap(x), Wrap(y), crest);
  tile.Set(Wrap(x + 1), Wrap(y - 1), crest);
  tile.Set(Wrap(x + 2), Wrap(y - 1), foam);
  tile.Set(Wrap(x + 3), Wrap(y), crest);
}

void Waves(Tile& tile, std::uint32_t seed, int count, std::uint8_t crest, std::uint8_t foam) {
  for (int i = 0; i < count; ++i) {
    const auto salt = static_cast<std::uint32_t>(i);
    Wave(tile, static_cast<int>(Hash(seed, salt, 1) % 8), static_cast<int>(Hash(seed, salt, 2) % 8), crest, foam);
  }
}

rom::TilePixels Water(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Water, variant);
  Tile tile;
  tile.Fill(kWater);
  Sprinkle(tile, seed, {{5, kDeep}});
  Waves(tile, seed, static_cast<int>(variant % 3), kShallow, variant % 2 ? kFoam : kShallow);
  return tile.pixels;
}

rom::TilePixels DeepWater(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::DeepWater, variant);
  Tile tile;
  tile.Fill(kDeep);
  Sprinkle(tile, seed, {{6, kWater}});
  Waves(tile, seed, 1, kWater, kShallow);
  return tile.pixels;
}

rom::TilePixels Reeds(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Reeds, variant);
  Tile tile;
  tile.Fill(kWater);
  Sprinkle(tile, seed, {{4, kShallow}});
  for (std::uint32_t stalk = 0; stalk < 2 + variant % 3; ++stalk) {
    const int x = static_cast<int>(Hash(seed, stalk, 3) % 8);
    const int top = 1 + static_cast<int>(Hash(seed, stalk, 4) % 3);
    tile.Set(x, top, kWetSand);
    for (int y = top + 1; y < top + 4; ++y) tile.Set(x, y, kShoreGrass);
    tile.Set(x, top + 4, kShallow);
  }
  return tile.pixels;
}

// Paints a shore from a land test that also answers outside the tile, so
// foam and wet sand run on across the tile's border.
template <typename IsLand>
Tile Shore(IsLand isLand, std::uint32_t seed) {
  const auto touchesLand = [&](int x, int y) {
    return isLand(x - 1, y) || isLand(x + 1, y) || isLand(x, y - 1) || isLand(x, y + 1);
  };
  const auto touchesWater = [&](int x, int y) {
    return !isLand(x - 1, y) || !isLand(x + 1, y) || !isLand(x, y - 1) || !isLand(x, y + 1);
  };
  Tile tile;
  tile.Fill(kWater);
  Sprinkle(tile, seed, {{4, kShallow}});
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const auto roll = Hash(seed, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y) + 8) % 100;
      if (isLand(x, y)) {
        tile.Set(x, y, touchesWater(x, y) || roll < 8 ? kWetSand : kSand);
      } else if (touchesLand(x, y)) {
        tile.Set(x, y, roll < 80 ? kFoam : kShallow);
      }
    }
  }
  return tile;
}

Tile ShoreTop(std::uint32_t variant) {
  const double swing = static_cast<double>(variant % 3) - 1.0;
  const double ripple = variant % 4 < 2 ? 0.0 : 0.6;
  const auto line = [=](int x) {
    if (x < 0 || x > 7) return kShoreLine;
    const double phase = std::numbers::pi * x / 7.0;
    return kShoreLine + static_cast<int>(std::lround(swing * std::sin(phase) + ripple * std::sin(3 * phase)));
  };
  return Shore([=](int x, int y) { return y < line(x); }, SeedOf(Art::ShoreTop, variant));
}

// Sand above and to the left, water in a rounded bay at the bottom right.
Tile ShoreBay(std::uint32_t variant) {
  const double radius = 1.5 + 0.5 * static_cast<double>(variant % 3);
  const double centre = kShoreLine + radius;
  return Shore(
      [=](int x, int y) {
        if (x < kShoreLine || y < kShoreLine) return true;
        return x < centre && y < centre && std::hypot(x - centre, y - centre) > radius;
      },
      SeedOf(Art::ShoreBay, variant));
}

// Water all around a tongue of sand that pokes in from the top-left corner.
Tile ShoreCape(std::uint32_t variant) {
  const int reach = kShoreLine + static_cast<int>(variant % 2);
  return Shore([=](int x, int y) { return x < kShoreLine && y < kShoreLine && x + y <= reach; },
               SeedOf(Art::ShoreCape, variant));
}

}  // namespace

rom::TilePixels PaintWater(Art art, std::uint32_t variant) {
  switch (art) {
    case Art::DeepWater: return DeepWater(variant);
    case Art::ShoreTop: return ShoreTop(variant).pixels;
    case Art::ShoreLeft: return Transposed(ShoreTop(variant + 101)).pixels;
    case Art::ShoreBay: return ShoreBay(variant).pixels;
    case Art::ShoreCape: return ShoreCape(variant).pixels;
    case Art::Reeds: return Reeds(variant);
    default: return Water(variant);
  }
}

}  // namespace demo
