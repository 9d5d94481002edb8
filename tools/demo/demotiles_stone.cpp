// Palette 7 art: rocky ground, peaks, cliffs, walls, houses, boulders and
// paving. Peaks and roofs are the left halves of 16-pixel-wide pieces whose
// right halves are the same tiles mirrored.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "tools/demo/demoart.h"

namespace demo {
namespace {

// Colour indices of this palette.
constexpr std::uint8_t kInk = 0;
constexpr std::uint8_t kSlate = 1;
constexpr std::uint8_t kStone = 2;
constexpr std::uint8_t kPale = 3;
constexpr std::uint8_t kSnow = 4;
constexpr std::uint8_t kRed = 5;
constexpr std::uint8_t kMaroon = 6;
constexpr std::uint8_t kTurf = 7;

std::uint32_t U(int value) { return static_cast<std::uint32_t>(value); }

template <int N>
void RockyGround(Surface<N>& surface, std::uint32_t seed) {
  // The fill has to come first, since it covers the whole surface and would wipe out the specks.
  // The size is a template parameter so that single tiles and the 16 by 16 peak share one ground.
  surface.Fill(kStone);
  Sprinkle(surface, seed, {{10, kPale}, {10, kSlate}});
}

rom::TilePixels Rock(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Rock, variant);
  Tile tile;
  RockyGround(tile, seed);
  const int x0 = static_cast<int>(Hash(seed, 1) % 6);
  // The crack starts in row 3 at the lowest, so its four steps end by row 6.
  const int y0 = static_cast<int>(Hash(seed, 2) % 4);
  const int direction = variant % 2 ? 1 : -1;
  for (int step = 0; step < 4; ++step) {  // a crack with a lit rim
    // The product is divided and truncates toward zero: steps 0 to 3 shift by 0, 0, 1, 1 on odd
    // variants and by 0, 0, -1, -1 on even ones, so the crack jogs one column halfway down.
    const int x = x0 + 1 + direction * step / 2;
    tile.Set(x, y0 + step, kSlate);
    tile.Set(x - 1, y0 + step, kPale);
  }
  return tile.pixels;
}

BigTile Peak(std::uint32_t variant) {
  // The seed is PeakTop's even when the bottom tile is wanted, so both tiles of a variant come
  // from the same drawing and join.
  const std::uint32_t seed = SeedOf(Art::PeakTop, variant);
  BigTile big;
  RockyGround(big, seed);
  const double apex = 0.5 + static_cast<double>(variant % 3);
  // The half-width grows to 8 at y = 15.5, whatever the apex. With apex 0.5 the slope is 8/15, and
  // row 15 gets 14.5 * 8/15 = 7.73, enough to reach columns 0 and 15.
  const double slope = 8.0 / (15.5 - apex);
  const auto inside = [=](int x, int y) { return std::abs(x - 7.5) <= (y - apex) * slope; };
  // Odd variants have no snow; even ones have it above row 4, 5 or 6, so variant 2 gives 4 + 2 =
  // 6.
  const int snowLine = variant % 2 ? 0 : 4 + static_cast<int>(variant % 3);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (!inside(x, y)) continue;
      // The pixel below is not tested, so the foot of the peak gets no outline of its own.
      const bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1);
      // Three neighbouring columns share one offset of 0 to 2 rows, which breaks the bands into
      // steps. An offset of 1 puts them in rows 4, 9 and 14.
      const bool stratum = (y + static_cast<int>(Hash(seed, U(x / 3)) % 3)) % 5 == 0;
      std::uint8_t colour = x < 6 ? kPale : stratum ? kSlate : kStone;
      if (y < snowLine) colour = kSnow;
      big.Set(x, y, rim ? kInk : colour);
    }
  }
  return big;
}

rom::TilePixels Cliff(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Cliff, variant);
  constexpr std::uint8_t kStrata[4] = {kPale, kStone, kStone, kSlate};
  Tile tile;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The variant rotates the four-row pattern: variant 1 starts with stone and has its slate in
      // rows 2 and 6.
      tile.Set(x, y, kStrata[(y + static_cast<int>(variant)) % 4]);
    }
  }
  for (std::uint32_t crack = 0; crack < 2; ++crack) {
    const int x = static_cast<int>(Hash(seed, crack) % 8);
    // A crack starts in row 3 at the lowest and is three pixels long, so row 7 stays free of ink.
    // Both cracks may fall in the same column and overlap.
    const int top = static_cast<int>(Hash(seed, crack, 1) % 4);
    for (int y = top; y < top + 3; ++y) tile.Set(x, y, kInk);
  }
  return tile.pixels;
}

rom::TilePixels Wall(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Wall, variant);
  const bool brick = variant >= 8;
  Tile tile;
  for (int y = 0; y < 8; ++y) {
    // The lower course moves by half a brick and odd variants by one pixel more. Variant 0 has
    // upright joints at columns 0 and 4 in the upper course, and at 2 and 6 in the lower.
    const int shift = (y / 4) % 2 * 2 + static_cast<int>(variant % 2);
    for (int x = 0; x < 8; ++x) {
      const bool mortar = y % 4 == 3 || (x + shift) % 4 == 0;
      const bool lit = y % 4 == 0 || (x + shift) % 4 == 1;
      tile.Set(x, y, mortar ? kPale : brick ? (lit ? kRed : kMaroon) : (lit ? kPale : kStone));
    }
  }
  Sprinkle(tile, seed, {{5, kSlate}});
  return tile.pixels;
}

// The left half of a gabled roof; the ridge runs down the middle.
rom::TilePixels Roof(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Roof, variant);
  // The lowest bit picks the material and the next one the rows that carry seams, so variants 0 to
  // 3 cover all four pairings.
  const bool slate = variant % 2 == 1;
  Tile tile;
  tile.Fill(kTurf);
  Sprinkle(tile, seed, {{6, kStone}});
  for (int y = 0; y < 8; ++y) {
    // Row 0 covers column 7 alone and row 7 the full width. Column 7 gets no outline between those
    // rows, so the mirrored half joins without a line down the middle.
    for (int x = 7 - y; x < 8; ++x) {
      const bool seam = (y + static_cast<int>(variant / 2)) % 2 == 1;
      const std::uint8_t shingle = slate ? (seam ? kSlate : kStone) : (seam ? kMaroon : kRed);
      tile.Set(x, y, x == 7 - y || y == 7 ? kInk : shingle);
    }
  }
  return tile.pixels;
}

Tile HouseWall(std::uint32_t seed) {
  Tile tile;
  tile.Fill(kPale);
  Sprinkle(tile, seed, {{8, kSnow}});
  // A window ends above this footing, while a door runs down through it.
  for (int x = 0; x < 8; ++x) tile.Set(x, 7, kStone);
  return tile;
}

rom::TilePixels Window(std::uint32_t variant) {
  Tile tile = HouseWall(SeedOf(Art::Window, variant));
  const int left = 1 + static_cast<int>(variant % 3);
  const int size = 3 + static_cast<int>(variant / 3 % 2);
  // The rows run from 1 to size + 1, so the window is one pixel taller than it is wide: size 3
  // fills rows 1 to 4.
  for (int y = 1; y < 1 + size + 1; ++y) {
    for (int x = left; x < left + size; ++x) {
      const bool frame = y == 1 || y == size + 1 || x == left || x == left + size - 1;
      tile.Set(x, y, frame ? kInk : kSlate);
    }
  }
  tile.Set(left + 1, 2, kSnow);  // a glint on the glass
  return tile.pixels;
}

rom::TilePixels Door(std::uint32_t variant) {
  Tile tile = HouseWall(SeedOf(Art::Door, variant));
  const int left = 2 + static_cast<int>(variant % 2);
  for (int y = 2; y < 8; ++y) {
    for (int x = left; x < left + 4; ++x) {
      const bool frame = y == 2 || x == left || x == left + 3;
      tile.Set(x, y, frame ? kInk : kMaroon);
    }
  }
  // Only columns left + 1 and left + 2 lie inside the frame; the variant's second bit chooses
  // between them.
  tile.Set(variant % 4 < 2 ? left + 2 : left + 1, 5, kSnow);  // the knob
  return tile.pixels;
}

rom::TilePixels Boulder(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Boulder, variant);
  Tile tile;
  tile.Fill(kTurf);
  Sprinkle(tile, seed, {{8, kStone}});
  const double cx = 3.5 + static_cast<double>(Hash(seed, 1) % 3) - 1.0;
  const double cy = 4.0 + static_cast<double>(Hash(seed, 2) % 2);
  const double radius = 2.2 + 0.4 * static_cast<double>(variant % 3);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const double dx = x - cx;
      // Stretching the vertical distance flattens the boulder: a radius of 2.6 reaches only 2 rows
      // up or down.
      const double dy = (y - cy) * 1.3;
      const double distance = std::hypot(dx, dy);
      if (distance > radius) continue;
      // Rows count downward, so this is positive toward the upper left, where the light comes
      // from. At dx -0.5 and dy -1.3 it is 1.8, which gives pale.
      const double light = -dx - dy;
      const std::uint8_t shade = light > 1.0 ? kPale : light < -1.0 ? kSlate : kStone;
      tile.Set(x, y, distance > radius - 0.8 ? kInk : shade);
    }
  }
  return tile.pixels;
}

rom::TilePixels Paving(std::uint32_t variant) {
  const std::uint32_t seed = SeedOf(Art::Paving, variant);
  Tile tile;
  const int offset = static_cast<int>(variant % 4);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Only the lower course is shifted: offset 1 moves its joints to columns 3 and 7, while the
      // upper ones stay at 0 and 4.
      const int column = (x + (y / 4 % 2) * offset) % 4;
      const bool joint = y % 4 == 0 || column == 0;
      tile.Set(x, y, joint ? kSlate : (x / 4 + y / 4) % 2 ? kStone : kPale);
    }
  }
  Sprinkle(tile, seed, {{4, kSnow}});
  return tile.pixels;
}

}  // namespace

rom::TilePixels PaintStone(Art art, std::uint32_t variant) {
  switch (art) {
    case Art::PeakTop: return QuarterOf(Peak(variant), 0, 0);
    case Art::PeakBottom: return QuarterOf(Peak(variant), 0, 1);
    case Art::Cliff: return Cliff(variant);
    case Art::Wall: return Wall(variant);
    case Art::Roof: return Roof(variant);
    case Art::Window: return Window(variant);
    case Art::Door: return Door(variant);
    case Art::Boulder: return Boulder(variant);
    case Art::Paving: return Paving(variant);
    // Any other value, Art::Rock included, is painted as rock.
    default: return Rock(variant);
  }
}

}  // namespace demo
