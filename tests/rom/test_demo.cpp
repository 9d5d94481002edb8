// The demo image the run command starts the editors on: it decodes back to
// what the demo drew and shows what the editors can show.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rom/layout.h"
#include "rom/load.h"
#include "rom/tiles.h"
#include "testsupport/imagebuilder.h"
#include "tools/demo/demoplan.h"

namespace {

// All four overworld palettes and every mirror combination on the map and
// among the blocks, and 512 different tiles.
TEST(Demo, DecodesBackAndUsesEveryPaletteMirrorAndTile) {
  const testsupport::ImagePlan plan = demo::DemoPlan();
  const rom::Bytes image = testsupport::BuildImage(plan);
  struct Table {
    std::string name;
    rom::LoadedRom loaded;
    std::vector<rom::Bytes> planes;
    std::size_t firstShown;
  };
  const Table tables[] = {
      {"map", rom::DecodeRom(image, rom::MapLayout()), {plan.mapLow, plan.mapHigh}, 0},
      {"blocks", rom::DecodeRom(image, rom::BlockLayout()), {plan.blockLow, plan.blockHigh}, 2304},
  };
  for (const Table& table : tables) {
    SCOPED_TRACE(table.name);
    EXPECT_TRUE(table.loaded.graphics.sheet.tiles == plan.tiles);
    ASSERT_EQ(table.loaded.tables.size(), 2u);
    EXPECT_EQ(table.loaded.tables[0].entries, table.planes[0]);
    EXPECT_EQ(table.loaded.tables[1].entries, table.planes[1]);
    const rom::Bytes& high = table.loaded.tables[1].entries;
    std::set<int> palettes;
    std::set<int> mirrors;
    for (std::size_t i = table.firstShown; i < high.size(); ++i) {
      palettes.insert(high[i] >> 2 & 7);
      mirrors.insert(high[i] >> 6);
    }
    EXPECT_EQ(palettes, (std::set<int>{4, 5, 6, 7}));
    EXPECT_EQ(mirrors, (std::set<int>{0, 1, 2, 3}));
  }
  const std::set<rom::TilePixels> distinct(plan.tiles.begin(), plan.tiles.end());
  EXPECT_EQ(distinct.size(), plan.tiles.size());
}

}  // namespace
