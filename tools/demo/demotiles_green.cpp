// Palette 4 art: grass, trees, forest, bushes and meadows. Trees are drawn
// whole at 16 x 16 but only their left half is kept: the right half is the
// same tiles mirrored, as the game's own maps do it.
#include <cmath>
#include <cstdint>

#include "tools/demo/demoart.h"

namespace demo {
namespace {

// Colour indices of this palette.
constexpr std::uint8_t kOutline = 0;
constexpr std::uint8_t kDarkGreen = 1;
constexpr std::uint8_t kGrass = 2;
constexpr std::uint8_t kLightGreen = 3;
constexpr std::uint8_t kYellowGreen = 4;
constexpr std::uint8_t kTrunk = 5;
constexpr std::uint8_t kBark = 6;
constexpr std::uint8_t kFlower = 7;

// Shared by grass, meadows, bushes and trees so that they blend into each other. It fills the
// whole surface, so it must run before anything else is drawn.
template <int N>
void GrassGround(Surface<N>& surface, std::uint32_t seed) {
  surface.Fill(kGrass);
  Sprinkle(surface, seed, {{10, kLightGreen}, {6, kDarkGreen}});
}

// Covers columns x to x + 2 and rows y - 1 to y + 1, so it fits the tile for x in 0..5 and y in
// 1..6, the ranges Grass draws from.
void Tuft(Tile& tile, int x, int y) {
  tile.Set(x + 1, y - 1, kLightGreen);
  tile.Set(x, y, kLightGreen);
  tile.Set(x + 2, y, kLightGreen);
  tile.Set(x + 1, y, kDarkGreen);
  for (int dx = 0; dx < 3; ++dx) tile.Set(x + dx, y + 1, kDarkGreen);
}

// The petals reach one pixel each way, so the centre has to stay within 1..6.
void Flower(Tile& tile, int x, int y, std::uint8_t heart) {
  tile.Set(x, y - 1, kFlower);
  tile.Set(x - 1, y, kFlower);
  tile.Set(x + 1, y, kFlower);
  tile.Set(x, y + 1, kFlower);
  tile.Set(x, y, heart);
}

// Both ends are included: 0 and 5 give a remainder by 6. The high end must not be below the low
// one, since a range of zero would divide by zero.
int Coordinate(std::uint32_t seed, std::uint32_t salt, int low, int high) {
  return low + static_cast<int>(Hash(seed, salt) % static_cast<std::uint32_t>(high - low + 1));
}

rom::TilePixels Grass(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Grass, variant);
  Tile tile;
  GrassGround(tile, seed);
  // Variants cycle through no tuft, one, two, and two with yellow-green specks.
  const int tufts = static_cast<int>(variant % 4);
  for (int i = 0; i < tufts && i < 2; ++i) {
    Tuft(tile, Coordinate(seed, 2 * i + 1u, 0, 5), Coordinate(seed, 2 * i + 2u, 1, 6));
  }
  if (tufts == 3) Sprinkle(tile, seed + 1, {{5, kYellowGreen}});
  return tile.pixels;
}

rom::TilePixels Meadow(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Meadow, variant);
  Tile tile;
  GrassGround(tile, seed);
  const int flowers = 1 + static_cast<int>(variant % 3);
  for (int i = 0; i < flowers; ++i) {
    // The sum's parity alternates, so neighbouring flowers in the sequence get different hearts.
    const std::uint8_t heart = (variant + static_cast<std::uint32_t>(i)) % 2 ? kTrunk : kYellowGreen;
    Flower(tile, Coordinate(seed, 2 * i + 11u, 1, 6), Coordinate(seed, 2 * i + 12u, 1, 6), heart);
  }
  return tile.pixels;
}

// Lit from the top left: positive towards the light.
double Light(double dx, double dy) { return -0.6 * dx - 0.8 * dy; }

// Marks shape pixels that have at least one side neighbour outside. It asks the shape rather than
// the picture, so its own marks cannot mislead it, and the shape must accept coordinates -1 and
// 16.
template <typename Inside>
void Outline(BigTile& big, Inside inside) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (inside(x, y) && edge) big.Set(x, y, kOutline);
    }
  }
}

// Builds up in layers: ground, trunk, canopy over the trunk's top, outline. The seed is TreeTop's
// even when the bottom is wanted, so the two separate calls from PaintGreen yield halves of one
// tree.
BigTile Tree(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::TreeTop, variant);
  BigTile big;
  GrassGround(big, seed);
  for (int y = 10; y < 16; ++y) {
    for (int x = 6; x < 10; ++x) big.Set(x, y, x == 6 || x == 9 || y == 15 ? kTrunk : kBark);
  }
  const double radius = 6.0 + 0.3 * static_cast<double>(variant % 4);
  const double wobble = 0.3 + 0.1 * static_cast<double>(variant % 3);
  const auto inside = [&](int x, int y) {
    // The centre lies between columns 7 and 8, exactly on the line where the kept left half meets
    // its mirror image.
    const double dx = x - 7.5;
    const double dy = (y - 6.5) * 1.1;
    // Five bumps run round the canopy. The factor must be a whole number, or the outline would
    // jump where the angle wraps from pi to -pi.
    const double bump = wobble * std::sin(5.0 * std::atan2(dy, dx) + variant);
    return std::hypot(dx, dy) <= radius + bump;
  };
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (!inside(x, y)) continue;
      const double light = Light(x - 7.5, y - 6.5);
      // The limits scale with the radius: at radius 6 light above 2.4 is pale and below -1.8 dark.
      // Pixel (4, 3) gets 4.9 and is pale.
      std::uint8_t shade = light > 0.4 * radius ? kLightGreen : light < -0.3 * radius ? kDarkGreen : kGrass;
      if (Chance(8, seed, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))) shade = kLightGreen;
      if (variant % 3 == 2 && Chance(5, seed + 1, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))) {
        shade = kFlower;  // fruit
      }
      big.Set(x, y, shade);
    }
  }
  // Runs last, as the shading loop would paint over the outline.
  Outline(big, inside);
  return big;
}

// Overlapping canopies that wrap around the tile's edges, so forest tiles
// join up in any order.
rom::TilePixels Forest(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Forest, variant);
  Tile tile;
  tile.Fill(kDarkGreen);
  for (std::uint32_t blob = 0; blob < 3; ++blob) {
    const int cx = Coordinate(seed, 20 + blob, 0, 7);
    const int cy = Coordinate(seed, 30 + blob, 0, 7);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Gives the shortest way round the tile, from -4 to 3: with cx = 0, x = 7 becomes 19 % 8 -
        // 4 = -1. Adding 12 keeps the left side of the remainder positive even for a difference of
        // -7.
        const int dx = (x - cx + 12) % 8 - 4;
        const int dy = (y - cy + 12) % 8 - 4;
        if (dx * dx + dy * dy > 6) continue;
        tile.Set(x, y, dx + dy < -1 ? kLightGreen : kGrass);
      }
    }
  }
  Sprinkle(tile, seed + 3, {{4, kLightGreen}, {3, kOutline}});
  return tile.pixels;
}

rom::TilePixels Bush(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Bush, variant);
  Tile tile;
  GrassGround(tile, seed);
  // The centre is 2.5, 3.5 or 4.5, which keeps a bush of reach 3.4 clear of the tile's sides.
  const double cx = 3.5 + static_cast<double>(Hash(seed, 40) % 3) - 1.0;
  const double cy = 4.0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const double dx = x - cx;
      const double dy = (y - cy) * 1.2;
      const double distance = std::hypot(dx, dy);
      if (distance > 3.4) continue;
      const double light = Light(dx, dy);
      tile.Set(x, y, distance > 2.7 ? kOutline : light > 0.8 ? kLightGreen : light < -0.8 ? kDarkGreen : kGrass);
    }
  }
  if (variant % 2) {
    // The cast drops the half, so the two dots fall half a column either side of the centre and
    // stay within the outline for every centre.
    tile.Set(static_cast<int>(cx), 3, kFlower);
    tile.Set(static_cast<int>(cx) + 1, 5, kFlower);
  }
  return tile.pixels;
}

}  // namespace

rom::TilePixels PaintGreen(Art art, std::uint32_t variant) {
  switch (art) {
    // Only the left quarters are taken; users of the tiles supply the right ones with the x
    // mirror.
    case Art::TreeTop: return QuarterOf(Tree(variant), 0, 0);
    case Art::TreeBottom: return QuarterOf(Tree(variant), 0, 1);
    case Art::Forest: return Forest(variant);
    case Art::Bush: return Bush(variant);
    case Art::Meadow: return Meadow(variant);
    default: return Grass(variant);
  }
}

}  // namespace demo
