// The demo image's contents. The change table's blocks (entries 2304 on,
// four per block: top left, top right, bottom left, bottom right) are 2 x 2
// pieces of the demo art; the entries before them are never shown, so they
// hold plain hashed bytes.
#include <array>
#include <cstdint>

#include "rom/blocks.h"
#include "rom/layout.h"
#include "rom/tileentry.h"
#include "testsupport/imagebuilder.h"
#include "tools/demo/demoart.h"
#include "tools/demo/demoplan.h"

namespace demo {
namespace {

using Block = std::array<rom::TileEntry, rom::kEntriesPerBlock>;

// Top and bottom share one variant so that the halves belong to the same drawing, and the right
// entries reuse the left tiles with the x mirror on.
Block Mirrored(Art top, Art bottom, std::uint32_t v) {
  return {EntryOf(top, v), EntryOf(top, v, true), EntryOf(bottom, v), EntryOf(bottom, v, true)};
}

Block Scattered(Art a, Art b, Art c, Art d, std::uint32_t v) {
  // The salt names the quarter and the bit names the axis, so one hash per quarter yields two
  // separate mirrors. The shift binds tighter than the mask.
  const auto flip = [v](std::uint32_t salt, std::uint32_t bit) { return (Hash(v, salt) >> bit & 1) == 1; };
  return {EntryOf(a, v, flip(1, 0), flip(1, 1)), EntryOf(b, v + 1, flip(2, 0), flip(2, 1)),
          EntryOf(c, v + 2, flip(3, 0), flip(3, 1)), EntryOf(d, v + 3, flip(4, 0), flip(4, 1))};
}

Block MakeBlock(std::uint32_t kind, std::uint32_t v) {
  switch (kind) {
    case 0: return Mirrored(Art::TreeTop, Art::TreeBottom, v);
    case 1: return Mirrored(Art::PeakTop, Art::PeakBottom, v);
    case 2: return {EntryOf(Art::Roof, v), EntryOf(Art::Roof, v, true), EntryOf(Art::Window, v), EntryOf(Art::Door, v)};
    case 3: return Scattered(Art::Grass, Art::Grass, Art::Meadow, Art::Grass, v);
    case 4: return Scattered(Art::Water, Art::Water, Art::DeepWater, Art::Reeds, v);
    // The mirrors mean the same as on the map: the top left quarter has land to its right and
    // below, so the land sides of all four face the middle of the block.
    case 5:
      return {EntryOf(Art::ShoreBay, v, true, true), EntryOf(Art::ShoreBay, v, false, true),
              EntryOf(Art::ShoreBay, v, true, false), EntryOf(Art::ShoreBay, v)};
    // The lower pair is flipped top to bottom, which leaves grass on the block's upper and lower
    // rims and road between.
    case 6:
      return {EntryOf(Art::PathEdgeTop, v), EntryOf(Art::PathEdgeTop, v + 1, true),
              EntryOf(Art::PathEdgeTop, v + 2, false, true), EntryOf(Art::PathEdgeTop, v + 3, true, true)};
    case 7:
      return {EntryOf(Art::PathEdgeLeft, v), EntryOf(Art::PathEdgeLeft, v + 1, true),
              EntryOf(Art::PathEdgeLeft, v + 2, false, true), EntryOf(Art::PathEdgeLeft, v + 3, true, true)};
    // Each column keeps one variant from top to bottom so that the planks line up, and the flipped
    // lower pair puts a rail on both outer edges.
    case 8:
      return {EntryOf(Art::Bridge, v), EntryOf(Art::Bridge, v + 1), EntryOf(Art::Bridge, v, false, true),
              EntryOf(Art::Bridge, v + 1, false, true)};
    case 9: return Scattered(Art::Field, Art::Field, Art::Field, Art::Field, v);
    case 10: return Scattered(Art::Forest, Art::Forest, Art::Bush, Art::Forest, v);
    case 11: return Scattered(Art::Sand, Art::Scrub, Art::Sand, Art::Sand, v);
    case 12: return Scattered(Art::Rock, Art::Boulder, Art::Cliff, Art::Rock, v);
    case 13: return Scattered(Art::Wall, Art::Wall, Art::Wall, Art::Wall, v);
    default: return Scattered(Art::Paving, Art::Paving, Art::Path, Art::Paving, v);
  }
}

// Cases 0 to 13 plus the default. A new case needs a higher count here, or its kind number never
// comes up.
constexpr std::uint32_t kBlockKinds = 15;

void MakeChangeTable(testsupport::ImagePlan& plan) {
  for (std::size_t i = 0; i < rom::kFirstBlockEntry; ++i) {
    const std::uint32_t roll = Hash(static_cast<std::uint32_t>(i), 0xC4A6);
    plan.blockLow[i] = static_cast<std::uint8_t>(roll);
    plan.blockHigh[i] = static_cast<std::uint8_t>(roll >> 8);
  }
  for (int number = 0; number < rom::kBlockCount; ++number) {
    const auto n = static_cast<std::uint32_t>(number);
    // Kinds take turns and the variant rises after each full round: block 32 has kind 32 % 15 = 2
    // and variant 32 / 15 = 2, a house.
    const Block block = MakeBlock(n % kBlockKinds, n / kBlockKinds);
    for (std::size_t q = 0; q < block.size(); ++q) {
      const rom::PackedEntry packed = rom::PackTileEntry(block[q]);
      plan.blockLow[rom::BlockStart(number) + q] = packed.low;
      plan.blockHigh[rom::BlockStart(number) + q] = packed.high;
    }
  }
}

}  // namespace

// DrawMap sizes the map arrays itself, but MakeChangeTable writes by index and relies on the
// plan's block arrays already having room for every entry.
testsupport::ImagePlan DemoPlan() {
  testsupport::ImagePlan plan;
  plan.tiles = PaintTiles();
  plan.paletteWords = PaletteWords();
  DrawMap(MakeTerrain(), plan.mapLow, plan.mapHigh);
  MakeChangeTable(plan);
  return plan;
}

}  // namespace demo
