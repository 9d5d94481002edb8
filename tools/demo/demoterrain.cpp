// The demo island, laid out cell by cell from smooth value noise and a few
// hand-made features (rivers, roads, houses). Everything is deterministic.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "tools/demo/demoart.h"

namespace demo {
namespace {

constexpr std::uint32_t kCoastSeed = 11;
constexpr std::uint32_t kHeightSeed = 23;
constexpr std::uint32_t kForestSeed = 37;
constexpr std::uint32_t kFieldSeed = 41;
constexpr std::uint32_t kRiverSeed = 53;
constexpr std::uint32_t kHouseSeed = 67;

constexpr int kRoadRows[] = {64, 188};  // each road is two cells wide
constexpr int kRoadColumn = 22;         // even, like the houses beside it
constexpr int kLakeX = 15;
constexpr int kLakeY = 140;

double Lattice(int x, int y, std::uint32_t seed) {
  return Hash(seed, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) / 4294967296.0;
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

// Smooth noise in 0..1 over the plane (coordinates at least 0).
double ValueNoise(double x, double y, std::uint32_t seed) {
  const int x0 = static_cast<int>(x);
  const int y0 = static_cast<int>(y);
  const double tx = Smooth(x - x0);
  const double ty = Smooth(y - y0);
  const double top = std::lerp(Lattice(x0, y0, seed), Lattice(x0 + 1, y0, seed), tx);
  const double bottom = std::lerp(Lattice(x0, y0 + 1, seed), Lattice(x0 + 1, y0 + 1, seed), tx);
  return std::lerp(top, bottom, ty);
}

double Fractal(double x, double y, std::uint32_t seed) {
  return 0.65 * ValueNoise(x, y, seed) + 0.35 * ValueNoise(2 * x + 5.5, 2 * y + 5.5, seed + 1);
}

bool IsLand(int x, int y) {
  const double ragged = 1.5 * (Fractal(x / 3.0, y / 3.0, kCoastSeed + 7) - 0.5);
  const double west = 1.5 + 7.0 * ValueNoise(0.5, y / 28.0, kCoastSeed) + ragged;
  const double east = 31.5 - 5.0 * ValueNoise(1.5, y / 36.0, kCoastSeed + 2) + ragged;
  const double north = 6.0 + 4.0 * ValueNoise(x / 10.0, 0.5, kCoastSeed + 4);
  const double south = 249.0 - 4.0 * ValueNoise(x / 10.0, 1.5, kCoastSeed + 6);
  return x > west && x < east && y > north && y < south;
}

bool InLake(int x, int y) {
  const double dx = (x - kLakeX) / 4.5;
  const double dy = (y - kLakeY) / 9.0;
  return dx * dx + dy * dy < 1.0 + 0.5 * (Fractal(x / 2.0, y / 2.0, kCoastSeed + 9) - 0.5);
}

void LayLand(Terrain& terrain) {
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      const Ground ground = !IsLand(x, y) ? Ground::Sea : InLake(x, y) ? Ground::Lake : Ground::Grass;
      terrain.Set(x, y, ground);
    }
  }
}

// Where a river wants to run in row y: its own meander, drawn towards the
// middle of the lake as it comes within 40 rows of it.
int RiverTarget(int y, std::uint32_t seed) {
  const double wander = 11.0 + 4.0 * std::sin(y / 13.0) + 2.0 * (ValueNoise(0.5, y / 9.0, seed) - 0.5);
  const double pull = Smooth(std::clamp(1.0 - std::abs(y - kLakeY) / 40.0, 0.0, 1.0));
  return static_cast<int>(std::lround(std::lerp(wander, kLakeX - 1.0, pull)));
}

// A two-cell-wide river that wanders at most one cell per row, so it never
// breaks apart.
void LayRiver(Terrain& terrain, int fromRow, int toRow, std::uint32_t seed) {
  int column = RiverTarget(fromRow, seed);
  for (int y = fromRow; y <= toRow; ++y) {
    column = std::clamp(RiverTarget(y, seed), column - 1, column + 1);
    for (int x = column; x < column + 2; ++x) {
      if (terrain.At(x, y) == Ground::Grass) terrain.Set(x, y, Ground::River);
    }
  }
}

// A water cell with land on opposite sides cannot be drawn with the shore
// pieces; such cells become land until none is left.
void FillNarrowWater(Terrain& terrain) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (int y = 0; y < kMapHeight; ++y) {
      for (int x = 0; x < kMapWidth; ++x) {
        if (!IsWater(terrain.At(x, y))) continue;
        const bool northSouth = !IsWater(terrain.At(x, y - 1)) && !IsWater(terrain.At(x, y + 1));
        const bool westEast = !IsWater(terrain.At(x - 1, y)) && !IsWater(terrain.At(x + 1, y));
        if (northSouth || westEast) {
          terrain.Set(x, y, Ground::Grass);
          changed = true;
        }
      }
    }
  }
}

bool NearWater(const Terrain& terrain, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (IsWater(terrain.At(x + dx, y + dy))) return true;
    }
  }
  return false;
}

void LayCover(Terrain& terrain) {
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      if (terrain.At(x, y) != Ground::Grass) continue;
      if (NearWater(terrain, x, y)) {
        terrain.Set(x, y, Ground::Beach);
      } else if (Fractal(x / 7.0, y / 9.0, kHeightSeed) > 0.64) {
        terrain.Set(x, y, Ground::Mountain);
      } else if (Fractal(x / 6.0, y / 6.0, kForestSeed) > 0.6) {
        terrain.Set(x, y, Ground::Forest);
      } else if (Fractal(x / 4.0, y / 4.0, kFieldSeed) > 0.7) {
        terrain.Set(x, y, Ground::Field);
      }
    }
  }
}

void LayRoadCell(Terrain& terrain, int x, int y) {
  const Ground ground = terrain.At(x, y);
  if (ground == Ground::River) {
    terrain.Set(x, y, Ground::Bridge);
  } else if (!IsWater(ground)) {
    terrain.Set(x, y, Ground::Road);
  }
}

void LayRoads(Terrain& terrain) {
  for (const int row : kRoadRows) {
    for (int x = 0; x < kMapWidth; ++x) {
      LayRoadCell(terrain, x, row);
      LayRoadCell(terrain, x, row + 1);
    }
  }
  for (int y = kRoadRows[0] + 2; y < kRoadRows[1]; ++y) {
    LayRoadCell(terrain, kRoadColumn, y);
    LayRoadCell(terrain, kRoadColumn + 1, y);
  }
}

bool FreeForHouse(const Terrain& terrain, int x, int y) {
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      const Ground ground = terrain.At(x + dx, y + dy);
      if (!Terrain::Inside(x + dx, y + dy) || (ground != Ground::Grass && ground != Ground::Field)) return false;
    }
  }
  return true;
}

void TryHouse(Terrain& terrain, int x, int y) {
  if (!Chance(45, kHouseSeed, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))) return;
  if (!FreeForHouse(terrain, x, y)) return;
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) terrain.Set(x + dx, y + dy, Ground::House);
  }
}

// Houses sit on even cells beside the roads: a house cell's quarter of its
// 2 x 2 piece follows from the parity of its position.
void LayHouses(Terrain& terrain) {
  for (const int row : kRoadRows) {
    for (int x = 0; x < kMapWidth; x += 2) {
      TryHouse(terrain, x, row - 2);
      TryHouse(terrain, x, row + 2);
    }
  }
  for (int y = kRoadRows[0] + 2; y < kRoadRows[1]; y += 2) {
    TryHouse(terrain, kRoadColumn - 2, y);
    TryHouse(terrain, kRoadColumn + 2, y);
  }
}

}  // namespace

Terrain MakeTerrain() {
  Terrain terrain;
  LayLand(terrain);
  LayRiver(terrain, 24, kLakeY, kRiverSeed);
  LayRiver(terrain, kLakeY, kMapHeight - 1, kRiverSeed + 1);
  FillNarrowWater(terrain);
  LayCover(terrain);
  LayRoads(terrain);
  LayHouses(terrain);
  return terrain;
}

}  // namespace demo
