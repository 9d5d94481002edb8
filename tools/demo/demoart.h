// The demo's own art, shared between the tile painter and the map maker:
// which kinds of tile exist, where each lies in the sheet and which palette
// it is drawn for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "rom/bytes.h"
#include "rom/tileentry.h"
#include "rom/tiles.h"

namespace demo {

// clang-format off
enum class Art {
  // palette 4: greens
  Grass, TreeTop, TreeBottom, Forest, Bush, Meadow,
  // palette 5: water and shores (sand above or to the left of the water)
  Water, DeepWater, ShoreTop, ShoreLeft, ShoreBay, ShoreCape, Reeds,
  // palette 6: earth
  Sand, Path, PathEdgeTop, PathEdgeLeft, PathCorner, Bridge, Field, Scrub,
  // palette 7: stone and buildings
  Rock, PeakTop, PeakBottom, Cliff, Wall, Roof, Window, Door, Boulder, Paving,
};
// clang-format on

// Tile number of one variant of a kind of art (variants wrap around).
int TileOf(Art art, std::uint32_t variant);
// The palette (4..7) the art was drawn for.
std::uint8_t PaletteOf(Art art);

std::array<rom::TilePixels, rom::kSheetTiles> PaintTiles();
std::array<std::uint16_t, 38> PaletteWords();

// The painters of each palette's kinds of art; `variant` counts from 0
// within the kind.
rom::TilePixels PaintGreen(Art art, std::uint32_t variant);
rom::TilePixels PaintWater(Art art, std::uint32_t variant);
rom::TilePixels PaintEarth(Art art, std::uint32_t variant);
rom::TilePixels PaintStone(Art art, std::uint32_t variant);

// What each map cell is, before it is turned into tiles.
enum class Ground : std::uint8_t { Sea, Lake, River, Beach, Grass, Forest, Mountain, Field, Road, Bridge, House };

constexpr int kMapWidth = 32;
constexpr int kMapHeight = 256;

struct Terrain {
  std::array<Ground, kMapWidth * kMapHeight> cells{};

  static constexpr bool Inside(int x, int y) { return x >= 0 && x < kMapWidth && y >= 0 && y < kMapHeight; }
  // Beyond the map's border lies open sea.
  Ground At(int x, int y) const {
    return Inside(x, y) ? cells[static_cast<std::size_t>(y * kMapWidth + x)] : Ground::Sea;
  }
  void Set(int x, int y, Ground ground) {
    if (Inside(x, y)) cells[static_cast<std::size_t>(y * kMapWidth + x)] = ground;
  }
};

constexpr bool IsWater(Ground ground) {
  return ground == Ground::Sea || ground == Ground::Lake || ground == Ground::River;
}

// An island with a coast, a lake fed by rivers, forests, mountains, fields,
// two roads across and one along it, and houses by the roads.
Terrain MakeTerrain();

// The demo map's byte planes, drawn from the terrain.
void DrawMap(const Terrain& terrain, rom::Bytes& low, rom::Bytes& high);

// An entry showing one variant of a kind of art in its own palette.
rom::TileEntry EntryOf(Art art, std::uint32_t variant, bool flipX = false, bool flipY = false);

// A well-mixed hash of up to three numbers: the demo's only randomness.
constexpr std::uint32_t Hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// True with the given chance in percent, decided by the hash.
constexpr bool Chance(std::uint32_t percent, std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
  return Hash(a, b, c) % 100 < percent;
}

// A square drawing surface of colour indices; writes outside are dropped.
template <int N>
struct Surface {
  std::array<std::uint8_t, N * N> pixels{};

  static constexpr bool Inside(int x, int y) { return x >= 0 && x < N && y >= 0 && y < N; }
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * N + x)]; }
  void Set(int x, int y, std::uint8_t colour) {
    if (Inside(x, y)) pixels[static_cast<std::size_t>(y * N + x)] = colour;
  }
  void Fill(std::uint8_t colour) { pixels.fill(colour); }
};

using Tile = Surface<8>;
using BigTile = Surface<16>;  // art spanning 2 x 2 tiles

// One colour sprinkled over a share of the pixels.
struct Speck {
  std::uint32_t percent;
  std::uint8_t colour;
};

// Overwrites pixels at random: each pixel takes at most one of the specks.
template <int N>
void Sprinkle(Surface<N>& surface, std::uint32_t seed, std::initializer_list<Speck> specks) {
  for (int y = 0; y < N; ++y) {
    for (int x = 0; x < N; ++x) {
      std::uint32_t roll = Hash(seed, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) % 100;
      for (const Speck& speck : specks) {
        if (roll < speck.percent) {
          surface.Set(x, y, speck.colour);
          break;
        }
        roll -= speck.percent;
      }
    }
  }
}

// The 8 x 8 quarter (column qx, row qy) of a 2 x 2 piece of art.
rom::TilePixels QuarterOf(const BigTile& big, int qx, int qy);
// Mirrored along the main diagonal: art with an edge on top gets it on the left.
Tile Transposed(const Tile& tile);
// A seed distinct for every kind of art and variant.
std::uint32_t SeedOf(Art art, std::uint32_t variant);

}  // namespace demo
