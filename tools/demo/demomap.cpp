// Turns the demo terrain into map entries. Directional pieces (shores, road
// verges, bridge rails, the right halves of trees, peaks and houses) are
// drawn facing one way and turned with the tile mirrors; plain ground gets
// random mirrors so repeated tiles do not show.
#include <cstdint>
#include <optional>

#include "tools/demo/demoart.h"

namespace demo {
namespace {

// Chooses a tile for each map cell from the ground around it. DrawMap builds one of these per
// position, CellEntry tries the 2 x 2 pieces first and then the rules for the cell's own ground,
// and the chosen entry is packed into a low and a high byte. Neighbours are read as offsets
// through At, and the terrain is never changed, so no cell depends on another having been drawn.
// The terrain is held by reference and must outlive the cell.
struct Cell {
  const Terrain& terrain;
  int x;
  int y;

  Ground At(int dx, int dy) const { return terrain.At(x + dx, y + dy); }
  // The value depends on the position and the salt alone, so a redraw gives the same map. Give a
  // new decision its own salt, or it will move in step with an old one.
  std::uint32_t Roll(std::uint32_t salt) const {
    return Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), salt);
  }
  bool Coin(std::uint32_t salt) const { return Roll(salt) % 2 == 1; }
};

// A bridge spans water: the shores run on beneath it.
bool IsWet(Ground ground) { return IsWater(ground) || ground == Ground::Bridge; }
// A bridge counts as road, so a road that meets one grows no verge between them.
bool IsRoadLike(Ground ground) { return ground == Ground::Road || ground == Ground::Bridge; }

rom::TileEntry Scattered(const Cell& cell, Art art) { return EntryOf(art, cell.Roll(1), cell.Coin(2), cell.Coin(3)); }

// The right column is the left column's tile mirrored, so all four cells must pass the same
// variant to fit together.
rom::TileEntry TwoByTwo(Art top, Art bottom, std::uint32_t variant, int qx, int qy) {
  return EntryOf(qy == 0 ? top : bottom, variant, qx == 1, false);
}

// An odd variant is the mirror image of the lower storey: door and window swap places and both are
// flipped. Variant 3 gives a flipped door on the left and a flipped window on the right.
rom::TileEntry HouseQuarter(std::uint32_t variant, int qx, int qy) {
  if (qy == 0) return EntryOf(Art::Roof, variant, qx == 1, false);
  const bool doorOnRight = variant % 2 == 0;
  if (doorOnRight) return EntryOf(qx == 1 ? Art::Door : Art::Window, variant, false, false);
  return EntryOf(qx == 0 ? Art::Door : Art::Window, variant, true, false);
}

bool WholeBlock(const Terrain& terrain, int bx, int by, Ground ground) {
  return terrain.At(bx, by) == ground && terrain.At(bx + 1, by) == ground && terrain.At(bx, by + 1) == ground &&
         terrain.At(bx + 1, by + 1) == ground;
}

// Trees, peaks and houses fill the map's even-aligned 2 x 2 blocks.
std::optional<rom::TileEntry> PieceEntry(const Cell& cell) {
  // Clearing the lowest bit finds the block's top left cell: x = 13 gives bx = 12 and qx = 1. All
  // four cells hash that same corner, so they agree on the piece without sharing any state.
  const int bx = cell.x & ~1;
  const int by = cell.y & ~1;
  const int qx = cell.x & 1;
  const int qy = cell.y & 1;
  const std::uint32_t roll = Hash(static_cast<std::uint32_t>(bx), static_cast<std::uint32_t>(by), 99);
  if (cell.At(0, 0) == Ground::House) return HouseQuarter(roll, qx, qy);
  const bool tree = (WholeBlock(cell.terrain, bx, by, Ground::Forest) && roll % 100 < 55) ||
                    (WholeBlock(cell.terrain, bx, by, Ground::Grass) && roll % 100 < 6);
  // The remainder decided whether a tree stands here, so the quotient picks its look. In a whole
  // forest block a roll of 1234 passes with 34 < 55 and gives variant 12.
  if (tree) return TwoByTwo(Art::TreeTop, Art::TreeBottom, roll / 100, qx, qy);
  if (WholeBlock(cell.terrain, bx, by, Ground::Mountain) && roll % 100 < 50) {
    return TwoByTwo(Art::PeakTop, Art::PeakBottom, roll / 100, qx, qy);
  }
  return std::nullopt;
}

// The shore pieces are drawn with land above, to the left or at the top left; land to the east
// turns on the x mirror and land to the south the y mirror. An empty result means that none of the
// eight neighbours is land.
std::optional<rom::TileEntry> ShoreEntry(const Cell& cell) {
  const auto land = [&](int dx, int dy) { return !IsWet(cell.At(dx, dy)); };
  const bool north = land(0, -1);
  const bool south = land(0, 1);
  const bool west = land(-1, 0);
  const bool east = land(1, 0);
  const std::uint32_t variant = cell.Roll(4);
  // With land on two opposite sides only one of them could be drawn, so the terrain must have had
  // its narrow water filled beforehand.
  if ((north || south) && (west || east)) return EntryOf(Art::ShoreBay, variant, east, south);
  if (north || south) return EntryOf(Art::ShoreTop, variant, cell.Coin(5), south);
  if (west || east) return EntryOf(Art::ShoreLeft, variant, east, cell.Coin(5));
  // Corners count only when no side touches land. If several do, the first in the order top left,
  // top right, bottom left, bottom right wins.
  for (const int dy : {-1, 1}) {
    for (const int dx : {-1, 1}) {
      if (land(dx, dy)) return EntryOf(Art::ShoreCape, variant, dx > 0, dy > 0);
    }
  }
  return std::nullopt;
}

bool LandWithin(const Cell& cell, int reach) {
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (!IsWet(cell.At(dx, dy))) return true;
    }
  }
  return false;
}

rom::TileEntry WaterEntry(const Cell& cell) {
  if (const auto shore = ShoreEntry(cell)) return *shore;
  if (cell.At(0, 0) != Ground::Sea) return Scattered(cell, cell.Roll(6) % 100 < 6 ? Art::Reeds : Art::Water);
  // Cells that touch land have already become shore, so what is found here is land exactly two
  // cells away, which keeps a shallow band along the coast.
  return Scattered(cell, LandWithin(cell, 2) ? Art::Water : Art::DeepWater);
}

rom::TileEntry BeachEntry(const Cell& cell) {
  const auto green = [&](int dx, int dy) {
    const Ground ground = cell.At(dx, dy);
    return ground == Ground::Grass || ground == Ground::Forest || ground == Ground::Field;
  };
  const bool nearGreen = green(0, -1) || green(0, 1) || green(-1, 0) || green(1, 0);
  return Scattered(cell, nearGreen && cell.Roll(7) % 100 < 45 ? Art::Scrub : Art::Sand);
}

rom::TileEntry GrassEntry(const Cell& cell) {
  const std::uint32_t roll = cell.Roll(8) % 100;
  return Scattered(cell, roll < 6 ? Art::Meadow : roll < 11 ? Art::Bush : Art::Grass);
}

rom::TileEntry MountainEntry(const Cell& cell) {
  const auto grass = [&](int dx, int dy) { return cell.At(dx, dy) == Ground::Grass; };
  const bool foothill = grass(0, -1) || grass(0, 1) || grass(-1, 0) || grass(1, 0);
  // One roll serves both tests: on a foothill 0..49 gives boulders, 50..74 rock and 75..99 cliff,
  // while elsewhere 0..74 is all rock.
  const std::uint32_t roll = cell.Roll(9) % 100;
  if (foothill && roll < 50) return Scattered(cell, Art::Boulder);
  return Scattered(cell, roll < 75 ? Art::Rock : Art::Cliff);
}

rom::TileEntry RoadEntry(const Cell& cell) {
  const bool north = !IsRoadLike(cell.At(0, -1));
  const bool south = !IsRoadLike(cell.At(0, 1));
  const bool west = !IsRoadLike(cell.At(-1, 0));
  const bool east = !IsRoadLike(cell.At(1, 0));
  const std::uint32_t variant = cell.Roll(10);
  // No piece has verges on opposite sides, so a one-cell-wide road stays plain. The test must come
  // before the corner test, which would also accept three open sides.
  if ((north && south) || (west && east)) return Scattered(cell, Art::Path);
  if ((north || south) && (west || east)) return EntryOf(Art::PathCorner, variant, east, south);
  if (north || south) return EntryOf(Art::PathEdgeTop, variant, cell.Coin(11), south);
  if (west || east) return EntryOf(Art::PathEdgeLeft, variant, east, cell.Coin(11));
  return Scattered(cell, Art::Path);
}

rom::TileEntry CellEntry(const Cell& cell) {
  if (const auto piece = PieceEntry(cell)) return *piece;
  switch (cell.At(0, 0)) {
    case Ground::Sea:
    case Ground::Lake:
    case Ground::River: return WaterEntry(cell);
    case Ground::Beach: return BeachEntry(cell);
    case Ground::Forest: return Scattered(cell, Art::Forest);
    case Ground::Mountain: return MountainEntry(cell);
    // Only the x mirror is random: a y flip would move the ridges from even to odd rows and break
    // the stripes between neighbouring fields.
    case Ground::Field: return EntryOf(Art::Field, cell.Roll(12), cell.Coin(13), false);
    case Ground::Road: return RoadEntry(cell);
    // The rail is drawn along the top, so the lower cell of a crossing, with no road below it, is
    // flipped to carry its rail at the bottom.
    case Ground::Bridge: return EntryOf(Art::Bridge, cell.Roll(14), false, !IsRoadLike(cell.At(0, 1)));
    default: return GrassEntry(cell);
  }
}

}  // namespace

void DrawMap(const Terrain& terrain, rom::Bytes& low, rom::Bytes& high) {
  low.assign(static_cast<std::size_t>(kMapWidth * kMapHeight), 0);
  high.assign(low.size(), 0);
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      const rom::PackedEntry packed = rom::PackTileEntry(CellEntry(Cell{terrain, x, y}));
      const auto index = static_cast<std::size_t>(y * kMapWidth + x);
      low[index] = packed.low;
      high[index] = packed.high;
    }
  }
}

}  // namespace demo
