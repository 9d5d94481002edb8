// Whole images built by the test support, taken through the data layer the
// way the editors use it: decoded, drawn, saved by both editors in turn and
// decoded again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/freespace.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/palette.h"
#include "rom/pointerfields.h"
#include "rom/save.h"
#include "rom/tileentry.h"
#include "rom/tilemaprle.h"
#include "rom/tiles.h"
#include "romtest.h"
#include "testsupport/imagebuilder.h"

namespace testsupport {
namespace {

std::uint32_t Rgb(std::uint16_t word) {
  const rom::Bgr colour = rom::ConvertSnesColor(word);
  return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

// Colour index k of palette p (4..7) shows the word 7(p - 4) + k - 1; index
// 0 of palette 4 is black and of the others borrows a word further on.
std::uint32_t ExpectedColour(const ImagePlan& plan, int palette, int index) {
  constexpr int kIndexZeroWord[] = {-1, 15, 22, 29};
  const int word = index == 0 ? kIndexZeroWord[palette - 4] : 7 * (palette - 4) + index - 1;
  return word < 0 ? 0 : Rgb(plan.paletteWords[static_cast<std::size_t>(word)]);
}

// Rows 4..7 of the table from the 38 words: runs of 16 words that start 7
// words apart, and word 37 alone in entry 128.
rom::PaletteTable ExpectedPalettes(const ImagePlan& plan) {
  struct Run {
    std::size_t firstEntry;
    std::size_t firstWord;
    std::size_t length;
  };
  rom::PaletteTable table{};
  for (const Run run : {Run{64, 0, 16}, Run{80, 7, 16}, Run{96, 14, 16}, Run{112, 21, 16}, Run{128, 37, 1}}) {
    for (std::size_t k = 0; k < run.length; ++k) {
      table[run.firstEntry + k] = rom::ConvertSnesColor(plan.paletteWords[run.firstWord + k]);
    }
  }
  return table;
}

struct Planes {
  rom::Bytes mapLow;
  rom::Bytes mapHigh;
  rom::Bytes blockLow;
  rom::Bytes blockHigh;

  std::vector<rom::Bytes> Map() const { return {mapLow, mapHigh}; }
  std::vector<rom::Bytes> Block() const { return {blockLow, blockHigh}; }
};

Planes PlanesOf(const ImagePlan& plan) { return {plan.mapLow, plan.mapHigh, plan.blockLow, plan.blockHigh}; }

// What an editing session might leave: every table changed throughout.
Planes Edited(const ImagePlan& plan) {
  Planes planes = PlanesOf(plan);
  std::reverse(planes.mapLow.begin(), planes.mapLow.end());
  for (std::uint8_t& high : planes.mapHigh) high ^= 0x40;
  for (std::uint8_t& low : planes.blockLow) low = static_cast<std::uint8_t>(low + 1);
  for (std::uint8_t& high : planes.blockHigh) high ^= 0x80;
  return planes;
}

// Everything both editors read back from `image` equals `planes`, and the
// art and colours are those `plan` asked for.
void ExpectImageHolds(const rom::Bytes& image, const ImagePlan& plan, const Planes& planes) {
  const rom::LoadedRom map = rom::DecodeRom(image, rom::MapLayout());
  const rom::LoadedRom block = rom::DecodeRom(image, rom::BlockLayout());
  EXPECT_TRUE(map.graphics.sheet.tiles == plan.tiles);
  EXPECT_TRUE(block.graphics.sheet.tiles == plan.tiles);
  EXPECT_TRUE(map.graphics.palettes == ExpectedPalettes(plan));
  EXPECT_TRUE(rom::EntriesOf(map.tables) == planes.Map());
  EXPECT_TRUE(rom::EntriesOf(block.tables) == planes.Block());
}

std::int64_t Pointer(const rom::Bytes& image, rom::PointerField field) {
  return rom::ReadPointer(image, field, "test");
}

TEST(ImageCycle, DecodesWhatWasBuilt) {
  const std::vector<std::pair<std::string, std::function<ImagePlan()>>> plans = {
      {"sample", [] { return SamplePlan(); }},
      {"sample, smallest size", [] { return SamplePlan(rom::kSize512K); }},
  };
  for (const auto& [name, make] : plans) {
    SCOPED_TRACE(name);
    const ImagePlan plan = make();
    ExpectImageHolds(BuildImage(plan), plan, PlanesOf(plan));
  }
}

// The map's first 32 entries hold every palette 4..7 with every mirror
// combination: each drawn cell must show its tile turned and coloured.
TEST(ImageCycle, DrawsMapEntriesInTheirPaletteAndMirrors) {
  const ImagePlan plan = SamplePlan();
  const rom::LoadedRom loaded = rom::DecodeRom(BuildImage(plan), rom::MapLayout());
  constexpr std::uint32_t kUntouched = 0x123456;
  rom::PixelCanvas canvas(8 * 34, 24);
  canvas.Fill(kUntouched);
  for (int i = 0; i < 32; ++i) {
    const auto n = static_cast<std::size_t>(i);
    const rom::TileEntry entry = rom::UnpackTileEntry(loaded.tables[1].entries[n], loaded.tables[0].entries[n]);
    rom::DrawTileEntry(canvas, i + 1, 1, entry, loaded.graphics);
  }
  for (int i = 0; i < 32; ++i) {
    const auto n = static_cast<std::size_t>(i);
    const rom::TileEntry planned = rom::UnpackTileEntry(plan.mapHigh[n], plan.mapLow[n]);
    const int palette = planned.Palette;
    const bool flipX = planned.FlipX;
    const bool flipY = planned.FlipY;
    const rom::TilePixels& tile = plan.tiles[planned.Tile];
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        const int source = 8 * (flipY ? 7 - r : r) + (flipX ? 7 - c : c);
        const int index = tile[static_cast<std::size_t>(source)];
        ASSERT_EQ(canvas.Pixel(8 * (i + 1) + c, 8 + r), ExpectedColour(plan, palette, index))
            << "entry " << i << ", row " << r << ", column " << c;
      }
    }
  }
  for (int x = 0; x < canvas.Width(); ++x) {
    EXPECT_EQ(canvas.Pixel(x, 7), kUntouched);
    EXPECT_EQ(canvas.Pixel(x, 16), kUntouched);
  }
  EXPECT_EQ(canvas.Pixel(7, 8), kUntouched);
  EXPECT_EQ(canvas.Pixel(8 * 33, 8), kUntouched);
}

// Both editors save in turn, into memory or into a file on disk.
enum class Way { InMemory, ThroughFile };

rom::Bytes SaveBoth(Way way, rom::Bytes image, const Planes& planes) {
  if (way == Way::InMemory) {
    rom::SaveTablesInImage(image, rom::MapLayout(), planes.Map());
    rom::SaveTablesInImage(image, rom::BlockLayout(), planes.Block());
    return image;
  }
  testsupport::ScratchFolder folder;
  const std::string path = folder.Path("image.smc");
  WriteFile(path, image);
  romtest::Save(path, rom::MapLayout(), planes.Map());
  romtest::Save(path, rom::BlockLayout(), planes.Block());
  return rom::ReadImageFile(path);
}

bool AllZero(const rom::Bytes& image, std::int64_t from, std::size_t length) {
  const auto first = image.begin() + from;
  return std::all_of(first, first + static_cast<std::ptrdiff_t>(length), [](std::uint8_t b) { return b == 0; });
}

struct SaveCase {
  std::string name;
  std::int32_t size;
  std::int32_t sizeAfter;
  Way way;
};

// Saving moves both editors' tables into the free space beyond 512 KiB
// (growing an image that has none), erases the old ones and leaves the art
// alone; the map's data comes first, from the first free byte on.
TEST(ImageCycle, SavesBothEditorsIntoFreeSpaceAndReadsThemBack) {
  const std::vector<SaveCase> cases = {
      {"1 MiB in memory", rom::kSize1M, rom::kSize1M, Way::InMemory},
      {"1 MiB file", rom::kSize1M, rom::kSize1M, Way::ThroughFile},
      {"512 KiB in memory grows", rom::kSize512K, rom::kSize1M, Way::InMemory},
      {"512 KiB file grows", rom::kSize512K, rom::kSize1M, Way::ThroughFile},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ImagePlan plan = SamplePlan(c.size);
    const Planes edited = Edited(plan);
    const rom::Bytes saved = SaveBoth(c.way, BuildImage(plan), edited);
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(c.sizeAfter));
    ExpectImageHolds(saved, plan, edited);
    EXPECT_EQ(Pointer(saved, rom::MapLowPointer), rom::kFreeSpaceStart);
    const std::int64_t blockAt = Pointer(saved, rom::BlockLowPointer);
    EXPECT_GE(blockAt, rom::kFreeSpaceStart);
    EXPECT_EQ(Pointer(saved, rom::BlockHighPointer), blockAt + 3328);
    EXPECT_EQ(rom::BankOf(blockAt), rom::BankOf(blockAt + 3327));
    const std::size_t oldMap = rom::EncodeRleStream(plan.mapLow).size() + rom::EncodeRleStream(plan.mapHigh).size();
    EXPECT_TRUE(AllZero(saved, plan.mapAt, oldMap));
    EXPECT_TRUE(AllZero(saved, plan.blockAt, 3328 + rom::EncodeRleStream(plan.blockHigh).size()));
  }
}

// A 3 MiB image cannot grow, and with its free part filled there is no room:
// the save fails and the image stays exactly as it was.
TEST(ImageCycle, FullImageIsLeftUntouched) {
  const ImagePlan plan = SamplePlan(rom::kSize3M);
  rom::Bytes full = BuildImage(plan);
  std::fill(full.begin() + rom::kFreeSpaceStart, full.end(), 0x77);
  const Planes edited = Edited(plan);
  for (const auto& [layout, tables] :
       {std::pair(&rom::MapLayout(), edited.Map()), std::pair(&rom::BlockLayout(), edited.Block())}) {
    SCOPED_TRACE(layout->name);
    rom::Bytes image = full;
    EXPECT_THROW(rom::SaveTablesInImage(image, *layout, tables), rom::RomError);
    EXPECT_TRUE(image == full);

    testsupport::ScratchFolder folder;
    const std::string path = folder.Path("full.smc");
    WriteFile(path, full);
    EXPECT_THROW(rom::SaveTables(path, *layout, tables), rom::RomError);
    EXPECT_TRUE(rom::ReadImageFile(path) == full);
  }
}

}  // namespace
}  // namespace testsupport
