// Entry tables made from a loaded image and the grid windows both editors
// show them through.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "rom/canvas.h"
#include "rom/entrygrid.h"
#include "rom/entrytable.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/tileentry.h"
#include "testsupport/imagebuilder.h"

namespace {

using testsupport::SampleImage;

TEST(EntryTable, HoldsTheLoadedPlanesAsWholeEntriesAndGivesThemBack) {
  for (const rom::ProgramLayout* layout : rom::AllLayouts()) {
    SCOPED_TRACE(layout->name);
    const rom::LoadedRom loaded = rom::DecodeRom(SampleImage(), *layout);
    rom::EntryTable table = rom::EntryTable::FromLoaded(loaded.tables);
    const rom::Bytes& low = loaded.tables[0].entries;
    const rom::Bytes& high = loaded.tables[1].entries;
    ASSERT_EQ(table.Size(), layout->tables[0].entries);
    // The high plane gives the upper eight bits: 0x24 and 0x05 make 0x2405.
    for (std::size_t n = 0; n < table.Size(); ++n) ASSERT_EQ(table.At(n), high[n] << 8 | low[n]) << n;
    EXPECT_EQ(table.ToTables(), (std::vector<rom::Bytes>{low, high}));

    // A word keeps every bit, the priority bit included, and touches only
    // its own entry.
    const std::size_t last = table.Size() - 1;
    // The two halves differ, so swapped planes would show: 0xA5 belongs in the high plane and 0xC3
    // in the low one. The last entry is used because it borders the end of the table.
    table.Set(last, 0xA5C3);
    EXPECT_EQ(table.At(last), 0xA5C3);
    EXPECT_EQ(table.High()[last], 0xA5);
    EXPECT_EQ(table.Low()[last], 0xC3);
    EXPECT_EQ(table.At(last - 1), high[last - 1] << 8 | low[last - 1]);
    // Valid positions end at Size() - 1, for reading and writing alike.
    EXPECT_THROW(table.At(table.Size()), std::out_of_range);
    EXPECT_THROW(table.Set(table.Size(), 0), std::out_of_range);
  }
}

TEST(EntryTable, RefusesPlanesThatDoNotMatch) {
  EXPECT_THROW(rom::EntryTable(rom::Bytes(4), rom::Bytes(5)), std::invalid_argument);
  // A single loaded table is refused, since an entry needs a low and a high plane.
  EXPECT_THROW(rom::EntryTable::FromLoaded({rom::LoadedTable{}}), std::invalid_argument);
  // A table made from a count alone holds that many zero entries.
  EXPECT_EQ(rom::EntryTable(3), rom::EntryTable(rom::Bytes(3), rom::Bytes(3)));
}

TEST(EntryTable, WordsPackAndUnpackLikeTheTwoBytes) {
  rom::TileEntry entry;
  entry.FlipX = true;
  entry.Priority = true;
  // 13 is 1101 in binary, and its low three bits are 101, so 5 comes back.
  entry.Palette = 13;  // confined to 3 bits
  // Too large for eight bits, so the tile number has to be split across both bytes.
  entry.Tile = 1000;
  const rom::PackedEntry packed = rom::PackTileEntry(entry);
  const std::uint16_t word = rom::PackTileEntryWord(entry);
  EXPECT_EQ(word, packed.high << 8 | packed.low);
  const rom::TileEntry back = rom::UnpackTileEntry(word);
  // Packing drops Priority although it was set above, while unpacking does read it from a word, as
  // the 0x2000 check shows. Unpacking an entry and packing it again therefore loses the bit; the
  // table's own words keep it.
  EXPECT_FALSE(back.Priority);
  EXPECT_EQ(back.Palette, 5);
  EXPECT_EQ(back.Tile, 1000);
  EXPECT_TRUE(rom::UnpackTileEntry(std::uint16_t{0x2000}).Priority);
}

TEST(EntryGrid, MapsCellsToPositionsAndBack) {
  // 32 columns by 256 rows make 8192 entries. The last cell, column 31 of row 255, is at 255 * 32
  // + 31 = 8191.
  const rom::EntryGrid map{0, 32, 256, 32};
  // Four entries from 2308 on, row by row: column 1 of row 1 is at 2308 + 2 + 1 = 2311.
  const rom::EntryGrid block{2308, 2, 2, 2};
  struct Case {
    const char* what;
    // A reference, so the grids above must outlive the list of cases.
    const rom::EntryGrid& grid;
    std::size_t position;
    std::optional<rom::GridCell> cell;
  };
  const Case cases[] = {
      {"map, first cell", map, 0, rom::GridCell{0, 0}},
      {"map, second row", map, 32, rom::GridCell{0, 1}},
      {"map, last cell", map, 8191, rom::GridCell{31, 255}},
      {"map, past the table", map, 8192, std::nullopt},
      {"block, top left", block, 2308, rom::GridCell{0, 0}},
      {"block, top right", block, 2309, rom::GridCell{1, 0}},
      {"block, bottom left", block, 2310, rom::GridCell{0, 1}},
      {"block, bottom right", block, 2311, rom::GridCell{1, 1}},
      {"block before", block, 2307, std::nullopt},
      {"block after", block, 2312, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.grid.CellOf(c.position), c.cell);
    if (c.cell) {
      EXPECT_TRUE(c.grid.Contains(*c.cell));
      EXPECT_EQ(c.grid.PositionOf(*c.cell), c.position);
    }
  }
  // The column needs its own check: counted on from the first entry, column 2 of row 0 would land
  // on 2310, which is really column 0 of row 1. Column 32 of the map would likewise land on its
  // second row.
  EXPECT_FALSE(block.Contains({2, 0}));
  EXPECT_FALSE(block.Contains({0, -1}));
  EXPECT_FALSE(map.Contains({32, 0}));
}

// A block window draws its four entries and nothing around them.
TEST(EntryGrid, DrawsExactlyTheCellsOfTheWindow) {
  const rom::LoadedRom loaded = rom::DecodeRom(SampleImage(), rom::BlockLayout());
  const rom::EntryTable table = rom::EntryTable::FromLoaded(loaded.tables);
  const rom::EntryGrid block{2308, 2, 2, 2};
  constexpr std::uint32_t kUntouched = 0x123456;
  // The window covers 16 by 16 pixels, so a strip 8 pixels wide is left on the right and below to
  // show any drawing outside it.
  rom::PixelCanvas canvas(24, 24);
  canvas.Fill(kUntouched);
  rom::DrawGrid(canvas, table, block, loaded.graphics);
  rom::PixelCanvas expected(24, 24);
  expected.Fill(kUntouched);
  // q runs through the cells as (0,0), (1,0), (0,1), (1,1), matching entries 2308 to 2311.
  for (int q = 0; q < 4; ++q)
    rom::DrawTileEntry(expected, q % 2, q / 2, rom::UnpackTileEntry(table.At(2308 + static_cast<std::size_t>(q))),
                       loaded.graphics);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(canvas.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
  // Checked against the fill colour directly, just right of the window and just below it, so these
  // two do not depend on how the expected canvas was drawn.
  EXPECT_EQ(canvas.Pixel(16, 0), kUntouched);
  EXPECT_EQ(canvas.Pixel(0, 16), kUntouched);
}

// A window running past the table's end draws the cells before the first
// missing entry, row by row, then refuses.
TEST(EntryGrid, AWindowPastTheTablesEndStopsThere) {
  const rom::LoadedRom loaded = rom::DecodeRom(SampleImage(), rom::BlockLayout());
  const rom::EntryTable table = rom::EntryTable::FromLoaded(loaded.tables);
  const rom::EntryGrid pastTheEnd{3326, 2, 2, 2};  // entries 3326, 3327, then 3328 and 3329
  constexpr std::uint32_t kUntouched = 0x123456;
  rom::PixelCanvas canvas(16, 16);
  canvas.Fill(kUntouched);
  // The cells are drawn straight onto the canvas and not undone, so a caller that catches this is
  // left with a partly drawn window.
  EXPECT_THROW(rom::DrawGrid(canvas, table, pastTheEnd, loaded.graphics), std::out_of_range);
  rom::PixelCanvas expected(16, 16);
  expected.Fill(kUntouched);
  // Only the top row is expected: 3326 and 3327 are the table's last entries, and 3328 at the
  // start of the second row is the first one missing. The lower eight pixel rows must keep the
  // fill colour.
  for (int q = 0; q < 2; ++q)
    rom::DrawTileEntry(expected, q, 0, rom::UnpackTileEntry(table.At(3326 + static_cast<std::size_t>(q))),
                       loaded.graphics);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(canvas.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
}

}  // namespace
