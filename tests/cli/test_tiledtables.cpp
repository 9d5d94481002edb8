// How a table becomes a Tiled map and back: every entry value survives, the
// cells mean in Tiled what the entries mean in the game, and a map that
// cannot become a table is refused at its first offending cell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "cli/tiledtables.h"
#include "rom/layout.h"
#include "rom/render.h"

namespace {

using cli::TiledTable;
using ::testing::HasSubstr;

// Two arrays of `size` bytes make a table of `size` 16-bit entries. They start at zero, and the
// cell test below relies on it when it expects entry 0 to read as tile 0 of palette 0.
rom::EntryTable Blank(std::size_t size) { return rom::EntryTable(rom::Bytes(size), rom::Bytes(size)); }

// Table k of eight: entry n holds 8n + k, so the eight maps hold all 65,536
// values, and each one every flip, palette and priority many times.
rom::EntryTable AllValuesMap(int k) {
  // With 32 x 256 entries the highest value is 8 * 8191 + 7 = 65535, so the cast to 16 bits loses
  // nothing.
  rom::EntryTable map = Blank(rom::kMapEntries);
  for (std::size_t n = 0; n < rom::kMapEntries; ++n)
    map.Set(n, static_cast<std::uint16_t>(8 * n + static_cast<std::size_t>(k)));
  return map;
}

// Fills a table with scattered values, cut to 16 bits: with salt 1, entry 1 holds 40504 and entry
// 2 holds 81007 - 65536 = 15471. The multiplier is odd, so values repeat only after 65,536
// entries, and two tables with different salts differ at every entry.
rom::EntryTable Numbered(std::size_t size, std::uint16_t salt) {
  rom::EntryTable table = Blank(size);
  for (std::size_t n = 0; n < size; ++n) table.Set(n, static_cast<std::uint16_t>(n * 40503u + salt));
  return table;
}

TEST(TiledTables, EveryEntryValueSurvivesTheTiledForm) {
  for (int k = 0; k < 8; ++k) {
    const rom::EntryTable map = AllValuesMap(k);
    // The target starts blank, so an entry that the way back fails to write shows up as a zero.
    rom::EntryTable back = Blank(rom::kMapEntries);
    cli::FromTiled(cli::ToTiled(map, TiledTable::Map), TiledTable::Map, back);
    ASSERT_EQ(back, map) << "map " << k;
  }
}

TEST(TiledTables, BlocksReplaceOnlyTheBlockEntries) {
  // Salts 1 and 2 make the tables differ at every entry, so an entry taken from the wrong table
  // cannot pass by chance.
  const rom::EntryTable source = Numbered(rom::kBlockEntries, 1);
  rom::EntryTable target = Numbered(rom::kBlockEntries, 2);
  const rom::EntryTable before = target;
  cli::FromTiled(cli::ToTiled(source, TiledTable::Blocks), TiledTable::Blocks, target);
  for (std::size_t n = 0; n < rom::kBlockEntries; ++n) {
    ASSERT_EQ(target.At(n), (n < rom::kFirstBlockEntry ? before : source).At(n)) << "entry " << n;
  }
}

// Tiled's reading of a cell, worked out by hand from its format.
TEST(TiledTables, CellsMeanInTiledWhatEntriesMeanInTheGame) {
  rom::EntryTable map = Blank(rom::kMapEntries);
  // Entry 323 is cell (3, 10) because a row holds 32 cells: 10 * 32 + 3.
  map.Set(323, 0x8000 | 0x4000 | 3 << 10 | 5);  // both flips, palette 3, tile 5: cell (3, 10)
  map.Set(324, 0x2000 | 7 << 10 | 600);         // priority, palette 7, tile 600
  const tmx::TileMap tiled = cli::ToTiled(map, TiledTable::Map);
  ASSERT_EQ(tiled.layers.size(), 2u);
  const tmx::TileLayer& tiles = tiled.layers[0];
  const tmx::TileLayer& priority = tiled.layers[1];
  EXPECT_EQ(tiles.name, "tiles");
  EXPECT_TRUE(tiles.visible);
  EXPECT_EQ(priority.name, "priority");
  EXPECT_FALSE(priority.visible) << "priority is not drawn, so its layer starts hidden";
  // A cell's id is 1 + 1024 * palette + tile, here 3078, since 0 stands for an empty cell. The
  // flips sit in flag bits above the id.
  EXPECT_EQ(tiles.cells[323], (1u + 3 * 1024 + 5) | tmx::kFlippedHorizontally | tmx::kFlippedVertically);
  EXPECT_EQ(tiles.cells[324], 1u + 7 * 1024 + 600);
  EXPECT_EQ(priority.cells[323], 0u);
  EXPECT_EQ(priority.cells[324], cli::kPriorityMarkerGid);
  EXPECT_EQ(tiles.cells[0], 1u) << "entry 0: tile 0 of palette 0";
  ASSERT_EQ(tiled.tilesets.size(), 9u);
  EXPECT_EQ(tiled.tilesets[3].source, "palette3.tsx");
  EXPECT_EQ(tiled.tilesets[3].firstGid, 1u + 3 * 1024);
  EXPECT_EQ(tiled.tilesets[8].source, "priority.tsx");

  rom::EntryTable blocks = Blank(rom::kBlockEntries);
  // A block is 2 x 2 cells and a row holds 16 blocks, so block 17 is the second block of the
  // second row. Its entry 3 lands in cell (3, 3), index 99.
  blocks.Set(rom::kFirstBlockEntry + 4 * 17 + 3, 0x4000 | 4 << 10 | 9);  // block 17, bottom right
  const tmx::TileMap overview = cli::ToTiled(blocks, TiledTable::Blocks);
  EXPECT_EQ(overview.width, 32);
  EXPECT_EQ(overview.height, 32);
  EXPECT_EQ(overview.layers[0].cells[3 * 32 + 3], (1u + 4 * 1024 + 9) | tmx::kFlippedHorizontally);
}

TEST(TiledTables, TilesetsAreKnownByNameWhereverTheirIdsStart) {
  const rom::EntryTable map = Numbered(rom::kMapEntries, 7);
  tmx::TileMap tiled = cli::ToTiled(map, TiledTable::Map);
  // As after removing and re-adding tilesets in Tiled: another order,
  // other first ids.
  std::map<std::string, std::uint32_t> firstIds;
  // After the reversal the marker's tileset comes first and takes id 100 alone; palette 7 then
  // starts at 101 and palette 6 at 1125. Tile 600 of palette 7 thus moves from id 7769 to 701.
  std::uint32_t first = 100;
  std::reverse(tiled.tilesets.begin(), tiled.tilesets.end());
  for (tmx::TilesetRef& ref : tiled.tilesets) {
    ref.firstGid = firstIds[ref.tileset.name] = first;
    first += ref.tileset.name == cli::kPriorityTilesetName ? 1 : 1024;
  }
  for (tmx::TileLayer& layer : tiled.layers) {
    for (std::uint32_t& cell : layer.cells) {
      // The flags must come off before the id is divided into palette and tile, and go back on
      // with the new id. An id of 0 is an empty priority cell and has to stay 0.
      const std::uint32_t id = cell & ~tmx::kFlagBits;
      if (id == 0) continue;
      const bool marker = id == cli::kPriorityMarkerGid;
      const std::string name =
          marker ? cli::kPriorityTilesetName : cli::PaletteTilesetName(static_cast<int>((id - 1) / 1024));
      cell = (cell & tmx::kFlagBits) | (firstIds[name] + (marker ? 0 : (id - 1) % 1024));
    }
  }
  rom::EntryTable back = Blank(rom::kMapEntries);
  cli::FromTiled(tiled, TiledTable::Map, back);
  EXPECT_EQ(back, map);
}

TEST(TiledTables, RefusesAtTheFirstOffendingCellAndChangesNothing) {
  const rom::EntryTable original = Numbered(rom::kMapEntries, 3);
  struct Case {
    const char* what;
    std::function<void(tmx::TileMap&)> change;
    std::string message;
  };
  // The return type is spelled out because a plain lambda would return a copy, and the cases'
  // edits would be lost.
  auto tilesOf = [](tmx::TileMap& map) -> std::vector<std::uint32_t>& { return map.layers[0].cells; };
  const std::vector<Case> cases = {
      {"an empty cell", [&](tmx::TileMap& m) { tilesOf(m)[323] = 0; },
       "cell (3, 10) of layer \"tiles\" (entry 323) is empty"},
      {"a rotated cell, before a later empty one",
       [&](tmx::TileMap& m) {
         // Two faults in a row show which one is reported: the message has to name cell 40, not
         // 41.
         tilesOf(m)[40] |= tmx::kFlippedDiagonally;
         tilesOf(m)[41] = 0;
       },
       "cell (8, 1) of layer \"tiles\" (entry 40) is rotated"},
      {"a hexagonal rotation", [&](tmx::TileMap& m) { tilesOf(m)[0] |= tmx::kRotatedHexagonal120; }, "is rotated"},
      {"a tileset of the user's",
       [&](tmx::TileMap& m) {
         tmx::TilesetRef grass;
         grass.firstGid = 9000;
         grass.tileset.name = "grass";
         m.tilesets.push_back(grass);
         tilesOf(m)[5] = 9003;
       },
       "cell (5, 0) of layer \"tiles\" (entry 5) uses tileset \"grass\""},
      {"a tile past 1023",
       [&](tmx::TileMap& m) {
         m.tilesets.pop_back();  // the priority marker's ids now run on from palette 7's
         // Without their tileset the priority markers would be faults too, so that layer is
         // emptied and the tile cell stays the only one.
         m.layers[1].cells.assign(m.layers[1].cells.size(), 0);
         tilesOf(m)[7] = 7169 + 1030;
       },
       "uses tile 1030 of tileset \"palette 7\"; the last is 1023"},
      {"the marker among the tiles", [&](tmx::TileMap& m) { tilesOf(m)[9] = cli::kPriorityMarkerGid; },
       "uses tileset \"priority\""},
      {"a tile on the priority layer", [&](tmx::TileMap& m) { m.layers[1].cells[33] = 5; },
       "cell (1, 1) of layer \"priority\" (entry 33) holds tile 4 of tileset \"palette 0\""},
      {"an id before every tileset",
       [&](tmx::TileMap& m) {
         // Ids and cells move up together, so the tile cells keep their meaning while ids 1 to 10
         // belong to nothing.
         for (auto& ref : m.tilesets) ref.firstGid += 10;
         for (auto& cell : tilesOf(m)) cell += 10;
         tilesOf(m)[2] = 3;
       },
       "holds tile id 3, which belongs to no tileset"},
      {"another tile layer",
       [&](tmx::TileMap& m) {
         m.layers.push_back({"notes", true, m.layers[0].cells});
       },
       "has a tile layer \"notes\""},
      {"no priority layer", [&](tmx::TileMap& m) { m.layers.pop_back(); }, "has no layer \"priority\""},
      {"two tile layers of one name", [&](tmx::TileMap& m) { m.layers.push_back(m.layers[0]); },
       "two layers named \"tiles\""},
      {"the wrong size", [&](tmx::TileMap& m) { m.height = 255; }, "the map is 32 x 255 cells"},
  };
  for (const Case& c : cases) {
    // Each case damages a map of its own, so no fault carries over to the next.
    tmx::TileMap tiled = cli::ToTiled(original, TiledTable::Map);
    c.change(tiled);
    // The table starts as the original, so the comparison after the refusal also catches entries
    // written before the bad cell was met.
    rom::EntryTable table = original;
    try {
      cli::FromTiled(tiled, TiledTable::Map, table);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const cli::ImportError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.what;
    }
    EXPECT_EQ(table, original) << c.what;
  }
}

TEST(TiledTables, BlockCellsAreNamedByBlockAndEntry) {
  // The entry number in the message counts from the table's start: 2304 + 4 * 17 + 3 = 2375. The
  // emptied cell must not change what KindOf makes of the map.
  const rom::EntryTable table = Numbered(rom::kBlockEntries, 5);
  tmx::TileMap tiled = cli::ToTiled(table, TiledTable::Blocks);
  tiled.layers[0].cells[3 * 32 + 3] = 0;  // block 17, bottom right
  rom::EntryTable target = table;
  try {
    cli::FromTiled(tiled, TiledTable::Blocks, target);
    FAIL() << "an empty cell was accepted";
  } catch (const cli::ImportError& error) {
    EXPECT_THAT(error.what(), HasSubstr("cell (3, 3) of layer \"tiles\" (block 17, entry 2375) is empty"));
  }
  EXPECT_EQ(cli::KindOf(tiled), TiledTable::Blocks);
}

}  // namespace
