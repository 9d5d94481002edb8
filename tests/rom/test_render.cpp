// Whole pictures of a table: every entry lands where the editors show it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>

#include "rom/entrytable.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/render.h"
#include "rom/tileentry.h"
#include "testsupport/imagebuilder.h"

namespace {

using Tile8 = std::array<std::uint32_t, 64>;

// Copies the 8 x 8 pixels whose top left corner is at left, top, counted in pixels and not in
// cells. Pixel x, y of the copy lands at index 8 * y + x.
Tile8 Region(const rom::PixelCanvas& canvas, int left, int top) {
  Tile8 pixels{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels[static_cast<std::size_t>(8 * y + x)] = canvas.Pixel(left + x, top + y);
  return pixels;
}

// The expected picture of one entry, drawn alone at the origin of its own canvas. Comparing a
// region with it checks where an entry was placed and with which look, not whether the drawing of
// a tile is right.
Tile8 Drawn(const rom::TileEntry& entry, const rom::TilesAndPalettes& graphics) {
  rom::PixelCanvas canvas(8, 8);
  rom::DrawTileEntry(canvas, 0, 0, entry, graphics);
  return Region(canvas, 0, 0);
}

// The sample image's graphics and both tables, decoded once.
struct Sample {
  rom::TilesAndPalettes graphics;
  rom::EntryTable map;
  rom::EntryTable blocks;
};

const Sample& LoadedSample() {
  // Built on the first call and kept until the program ends, so the fixture's pointers into it
  // stay valid for every test.
  static const Sample sample = [] {
    const rom::Bytes image = testsupport::SampleImage();
    const rom::LoadedRom map = rom::DecodeRom(image, rom::MapLayout());
    return Sample{map.graphics, rom::EntryTable::FromLoaded(map.tables),
                  rom::EntryTable::FromLoaded(rom::DecodeRom(image, rom::BlockLayout()).tables)};
  }();
  return sample;
}

class RenderTest : public ::testing::Test {
 protected:
  const rom::TilesAndPalettes* graphics_ = &LoadedSample().graphics;
  const rom::EntryTable* map_ = &LoadedSample().map;
  const rom::EntryTable* blocks_ = &LoadedSample().blocks;
};

TEST_F(RenderTest, MapEntriesSitAtTheirCells) {
  const rom::PixelCanvas canvas = rom::RenderMap(*map_, *graphics_);
  ASSERT_EQ(canvas.Width(), 256);
  ASSERT_EQ(canvas.Height(), 2048);
  struct Case {
    std::size_t entry;
    int x, y;
  };
  // A row holds 32 entries of 8 pixels: entry 33 is column 1, row 1, so it sits at 8, 8, and 8191
  // = 255 * 32 + 31 sits at 248, 2040.
  for (const Case& c : {Case{0, 0, 0}, Case{31, 248, 0}, Case{32, 0, 8}, Case{33, 8, 8}, Case{8191, 248, 2040}}) {
    EXPECT_EQ(Region(canvas, c.x, c.y), Drawn(rom::UnpackTileEntry(map_->At(c.entry)), *graphics_))
        << "entry " << c.entry;
  }
}

TEST_F(RenderTest, BlocksAreLaidOutAsTheBlockWindowShowsEach) {
  const rom::PixelCanvas canvas = rom::RenderBlocks(*blocks_, *graphics_);
  ASSERT_EQ(canvas.Width(), 256);
  ASSERT_EQ(canvas.Height(), 256);
  struct Case {
    int block, quadrant, x, y;
  };
  // Blocks are 16 pixels wide and 16 to a row. Quadrants 1 and 3 lie 8 pixels further right, 2 and
  // 3 lie 8 pixels further down: block 255 starts at 240, 240, so its quadrant 3 is at 248, 248.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 1, 8, 0}, Case{0, 2, 0, 8}, Case{0, 3, 8, 8}, Case{17, 0, 16, 16},
                        Case{15, 1, 248, 0}, Case{255, 3, 248, 248}}) {
    const std::size_t entry = rom::kFirstBlockEntry + static_cast<std::size_t>(4 * c.block + c.quadrant);
    EXPECT_EQ(Region(canvas, c.x, c.y), Drawn(rom::UnpackTileEntry(blocks_->At(entry)), *graphics_))
        << "block " << c.block << " quadrant " << c.quadrant;
  }
}

TEST(BlockOverview, CellsAndEntriesMapOneToOne) {
  std::set<std::pair<int, int>> cells;
  for (std::size_t entry = rom::kFirstBlockEntry; entry < rom::kBlockEntries; ++entry) {
    const rom::GridCell cell = rom::BlockOverviewCell(entry);
    // Getting the same entry back means that no two entries share a cell.
    ASSERT_EQ(rom::BlockOverviewEntry(cell), entry);
    cells.insert({cell.column, cell.row});
  }
  EXPECT_EQ(cells.size(), 1024u);
  // Pairs sort by column and then by row, so the last one is the bottom right cell.
  EXPECT_EQ(*cells.rbegin(), std::make_pair(31, 31));
  // Block 16 is the first of the second row of blocks and starts at cell row 2; its quadrant 2 is
  // one row lower.
  EXPECT_EQ(rom::BlockOverviewCell(2304 + 4 * 16 + 2), (rom::GridCell{0, 3}));
  EXPECT_THROW(rom::BlockOverviewCell(2303), std::out_of_range);
  EXPECT_THROW(rom::BlockOverviewEntry({32, 0}), std::out_of_range);
}

TEST(Blocks, EveryBlockEntryBelongsToOneBlock) {
  struct Case {
    std::size_t entry;
    std::optional<int> block;
  };
  // Both edges of the block range are covered: 2304 starts block 0, and 3324 = 2304 + 4 * 255
  // starts block 255, which ends at 3327. The largest std::size_t checks that a huge entry number
  // does not wrap into a block.
  const Case cases[] = {
      {0, std::nullopt},    {2303, std::nullopt},           {2304, 0}, {2307, 0}, {2308, 1}, {3324, 255}, {3327, 255},
      {3328, std::nullopt}, {std::size_t(-1), std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(rom::BlockOf(c.entry), c.block) << c.entry;
  EXPECT_EQ(rom::BlockStart(255), rom::kLastBlockStart);
  // Block 3 starts 12 entries into the range, and column 1, row 1 is the last of its four entries.
  EXPECT_EQ(rom::BlockGrid(3).PositionOf({1, 1}), 2304u + 12 + 3);
}

TEST_F(RenderTest, SheetShowsEveryTileInTheLooksMirrorsAndPalette) {
  rom::TileEntry look;
  look.Palette = 5;
  look.FlipX = true;
  const rom::PixelCanvas sheet = rom::RenderSheet(look, *graphics_);
  ASSERT_EQ(sheet.Height(), 256);
  const rom::PixelCanvas tileset = rom::RenderSheet(look, *graphics_, rom::kEntryTileNumbers);
  ASSERT_EQ(tileset.Height(), 512);
  // Tiles are 16 to a row, so tile 17 is at 8, 8. 511 and 512 lie on either side of the shorter
  // sheet's end, which at 256 pixels has 32 rows.
  for (const int tile : {0, 17, 511, 512, 1023}) {
    rom::TileEntry entry = look;
    entry.Tile = static_cast<std::uint16_t>(tile);
    EXPECT_EQ(Region(tileset, 8 * (tile % 16), 8 * (tile / 16)), Drawn(entry, *graphics_)) << "tile " << tile;
    if (tile < rom::kSheetTiles) {
      EXPECT_EQ(Region(sheet, 8 * (tile % 16), 8 * (tile / 16)), Drawn(entry, *graphics_));
    }
  }
}

// A tool that mirrors the picture itself must show what the editors show.
TEST_F(RenderTest, MissingTilesLookTheSameUnderEveryMirror) {
  rom::TileEntry entry;
  entry.Tile = 600;
  const Tile8 plain = Drawn(entry, *graphics_);
  // Comparing sets demands that both placeholder colours appear and no other, so a blank tile
  // would fail too.
  EXPECT_EQ(std::set<std::uint32_t>(plain.begin(), plain.end()),
            (std::set<std::uint32_t>{rom::kMissingTileInk, rom::kMissingTilePaper}));
  // The palette changes along with the mirrors, because the placeholder must not depend on it
  // either.
  for (const auto& [flipX, flipY, palette] : {std::tuple{true, false, 0}, {false, true, 3}, {true, true, 7}}) {
    entry.FlipX = flipX;
    entry.FlipY = flipY;
    entry.Palette = static_cast<std::uint8_t>(palette);
    EXPECT_EQ(Drawn(entry, *graphics_), plain) << flipX << flipY << palette;
  }
}

}  // namespace
