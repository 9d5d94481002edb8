#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/freespace.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/pointerfields.h"
#include "rom/relocate.h"
#include "rom/tilemaprle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tempfolder.h"

namespace rom {
namespace {

using ::testing::HasSubstr;

// Where the small test images keep the editors' tables: at the start of
// banks $09 and $0A, below the free space like the game's own data, so
// that the map's two streams share their bank.
constexpr std::int64_t kMapAt = BankStart(9);
constexpr std::int64_t kBlockAt = BankStart(10);
constexpr std::int64_t kFree = kFreeSpaceStart;

struct Planes {
  Bytes mapLow = Bytes(kMapEntries);
  Bytes mapHigh = Bytes(kMapEntries);
  Bytes blockLow = Bytes(kBlockEntries);
  Bytes blockHigh = Bytes(kBlockEntries);

  std::vector<Bytes> Map() const { return {mapLow, mapHigh}; }
  std::vector<Bytes> Block() const { return {blockLow, blockHigh}; }
};

// Runs of equal bytes and stretches without any, as a real map has; never
// 0xFF, so no run can look like the end marker.
Planes VariedPlanes() {
  Planes planes;
  for (std::size_t i = 0; i < kMapEntries; ++i) {
    planes.mapLow[i] = static_cast<std::uint8_t>(i % 64 < 32 ? (i / 8) % 250 : (i * 37) % 251);
    planes.mapHigh[i] = static_cast<std::uint8_t>(((i / 64) % 8) << 2 | (i % 96 == 5 ? 0x40 : 0));
  }
  for (std::size_t i = 0; i < kBlockEntries; ++i) {
    planes.blockLow[i] = static_cast<std::uint8_t>((i * 13 + 1) % 250);
    planes.blockHigh[i] = static_cast<std::uint8_t>(((i / 16) % 8) << 2 | (i % 2 ? 0x80 : 0));
  }
  return planes;
}

Planes UniformPlanes(std::uint8_t value) {
  Planes planes;
  for (Bytes* plane : {&planes.mapLow, &planes.mapHigh, &planes.blockLow, &planes.blockHigh}) {
    std::fill(plane->begin(), plane->end(), value);
  }
  return planes;
}

void Put(Bytes& image, std::int64_t at, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + at);
}

// A zero image holding both editors' tables at kMapAt and kBlockAt.
Bytes SmallImage(std::size_t size, const Planes& planes) {
  Bytes image(size, 0);
  const Bytes low = EncodeRleStream(planes.mapLow);
  const auto lowSize = static_cast<std::int64_t>(low.size());
  Put(image, kMapAt, low);
  Put(image, kMapAt + lowSize, EncodeRleStream(planes.mapHigh));
  WritePointer(image, MapLowPointer, kMapAt);
  WritePointer(image, MapHighPointer, kMapAt + lowSize);
  Put(image, kBlockAt, planes.blockLow);
  Put(image, kBlockAt + kBlockEntries, EncodeRleStream(planes.blockHigh));
  WritePointer(image, BlockLowPointer, kBlockAt);
  WritePointer(image, BlockHighPointer, kBlockAt + kBlockEntries);
  return image;
}

std::int64_t StoredOffset(const Bytes& image, std::int32_t bankAt, std::int32_t addressAt) {
  return RomOffset(std::uint32_t{image[bankAt]} << 16 | std::uint32_t{image[addressAt + 1]} << 8 |
                   image[addressAt]);
}

std::vector<Bytes> Entries(const std::vector<LoadedTable>& tables) {
  std::vector<Bytes> entries;
  for (const LoadedTable& table : tables) entries.push_back(table.entries);
  return entries;
}

std::string ErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RomError& error) {
    return error.what();
  }
  return "no error";
}

bool AllZero(const Bytes& image, std::int64_t from, std::int64_t to) {
  return std::all_of(image.begin() + from, image.begin() + to, [](std::uint8_t b) { return b == 0; });
}

// ---- Loading ----------------------------------------------------------------

TEST(ReadTables, GivesEveryTableWithItsPlaceAndSize) {
  const Planes planes = VariedPlanes();
  const Bytes image = SmallImage(kSize512K, planes);
  const auto lowSize = static_cast<std::int64_t>(EncodeRleStream(planes.mapLow).size());

  const auto map = ReadTables(image, MapLayout());
  EXPECT_EQ(Entries(map), planes.Map());
  EXPECT_EQ(map[0].offset, kMapAt);
  EXPECT_EQ(map[0].consumedBytes, static_cast<std::size_t>(lowSize));
  EXPECT_EQ(map[1].offset, kMapAt + lowSize);
  EXPECT_EQ(map[1].consumedBytes, EncodeRleStream(planes.mapHigh).size());

  const auto block = ReadTables(image, BlockLayout());
  EXPECT_EQ(Entries(block), planes.Block());
  EXPECT_EQ(block[0].consumedBytes, kBlockEntries);
  EXPECT_EQ(block[1].offset, kBlockAt + kBlockEntries);

  const Extent high = MeasureTable(image, MapLayout().tables[1], RleReading::Map);
  EXPECT_EQ(high.offset, map[1].offset);
  EXPECT_EQ(high.length, static_cast<std::int64_t>(map[1].consumedBytes));
}

TEST(ReadTables, LeavesEntriesAfterAnEndMarkerAtZero) {
  Bytes image = SmallImage(kSize512K, UniformPlanes(9));
  Put(image, kBlockAt + kBlockEntries, {0x00, 0x01, 0xCF, 0xFF});
  const auto block = ReadTables(image, BlockLayout());
  EXPECT_EQ(block[1].consumedBytes, 4u);
  EXPECT_EQ(block[1].entries[0], 1);
  EXPECT_TRUE(std::all_of(block[1].entries.begin() + 1, block[1].entries.end(),
                          [](std::uint8_t b) { return b == 0; }));
}

TEST(ReadTables, NamesWhatLiesOutsideTheImage) {
  const Planes planes = VariedPlanes();
  const Bytes whole = SmallImage(kSize512K, planes);
  const auto lowSize = static_cast<std::int64_t>(EncodeRleStream(planes.mapLow).size());
  struct Case {
    const ProgramLayout& layout;
    std::function<void(Bytes&)> damage;
    std::string message;
  };
  const Case cases[] = {
      {MapLayout(), [&](Bytes& image) { image.resize(static_cast<std::size_t>(kMapAt + lowSize + 40)); },
       "the map's high-byte stream runs past the end of the image"},
      {MapLayout(),
       [](Bytes& image) {
         WritePointer(image, MapLowPointer, 600);
         image.resize(kMapHighAddressField + 1);
       },
       "the image is too short to hold the pointer to the map's high-byte stream"},
      {MapLayout(), [](Bytes& image) { WritePointer(image, MapLowPointer, kSize512K); },
       "the map's low-byte stream points outside the image"},
      {MapLayout(),
       [](Bytes& image) {  // $00:0000 lies before the file
         image[kMapBankField] = 0;
         std::fill_n(image.begin() + kMapLowAddressField, 2, 0);
       },
       "the map's low-byte stream points outside the image"},
      {BlockLayout(), [](Bytes& image) { image.resize(kBlockLowBankField); },
       "the image is too short to hold the pointer to the change table's low bytes"},
      {BlockLayout(), [](Bytes& image) { WritePointer(image, BlockLowPointer, kSize512K - 100); },
       "the change table's low bytes runs past the end of the image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Bytes image = whole;
    c.damage(image);
    EXPECT_EQ(ErrorOf([&] { ReadTables(image, c.layout); }), c.message);
  }
}

TEST(DecodeRom, RefusesAnImageTooShortForGraphicsAndPalettes) {
  const Bytes image(15000, 0);
  EXPECT_THAT(ErrorOf([&] { DecodeRom(image, MapLayout()); }), HasSubstr("the image is too short"));
}

TEST(DecodeRom, ReadsTheTablesOfAnImageWhateverItsGraphics) {
  const Planes planes = VariedPlanes();
  const LoadedRom loaded = DecodeRom(SmallImage(kSize512K, planes), BlockLayout());
  EXPECT_EQ(Entries(loaded.tables), planes.Block());
}

// ---- Relocation -------------------------------------------------------------

TEST(RelocateInImage, PutsBothMapStreamsBackToBackInOneBank) {
  const Planes before = VariedPlanes();
  Bytes image = SmallImage(kSize1M, before);
  const Planes after = UniformPlanes(3);
  const auto lowSize = static_cast<std::int64_t>(EncodeRleStream(after.mapLow).size());
  const auto oldSize = static_cast<std::int64_t>(EncodeRleStream(before.mapLow).size() +
                                                 EncodeRleStream(before.mapHigh).size());

  RelocateInImage(image, MapLayout(), after.Map());

  EXPECT_EQ(StoredOffset(image, kMapBankField, kMapLowAddressField), kFree);
  const auto address = [&](std::int32_t at) { return image[at] | image[at + 1] << 8; };
  EXPECT_EQ(address(kMapHighAddressField) - address(kMapLowAddressField), lowSize);
  EXPECT_EQ(image[kMapBankField], 0x10);
  EXPECT_EQ(Entries(ReadTables(image, MapLayout())), after.Map());
  EXPECT_TRUE(AllZero(image, kMapAt, kMapAt + oldSize));
  EXPECT_EQ(Entries(ReadTables(image, BlockLayout())), before.Block());
}

TEST(RelocateInImage, PutsTheChangeTableStreamRightAfterItsLowBytes) {
  const Planes before = VariedPlanes();
  Bytes image = SmallImage(kSize1M, before);
  Planes after = before;
  std::reverse(after.blockLow.begin(), after.blockLow.end());
  std::fill_n(after.blockHigh.begin(), 100, 0x24);

  const SaveReport report = RelocateInImage(image, BlockLayout(), after.Block());

  const std::int64_t low = StoredOffset(image, kBlockLowBankField, kBlockLowAddressField);
  const std::int64_t high = StoredOffset(image, kBlockHighBankField, kBlockHighAddressField);
  EXPECT_EQ(low, kFree);
  EXPECT_EQ(high, low + 3328);
  // The report names what the pointers now hold.
  ASSERT_EQ(report.tables.size(), 2u);
  EXPECT_STREQ(report.tables[0].name, "the change table's low bytes");
  EXPECT_EQ(report.tables[0].address, SnesAddress(low));
  EXPECT_EQ(report.tables[0].size, 3328u);
  EXPECT_STREQ(report.tables[1].name, "the change table's high-byte stream");
  EXPECT_EQ(report.tables[1].address, SnesAddress(high));
  EXPECT_EQ(report.tables[1].size, EncodeRleStream(after.blockHigh).size());
  EXPECT_EQ(report.sizeBefore, static_cast<std::size_t>(kSize1M));
  EXPECT_EQ(report.sizeAfter, static_cast<std::size_t>(kSize1M));
  EXPECT_EQ(image[kBlockLowBankField], image[kBlockHighBankField]);
  EXPECT_EQ(Entries(ReadTables(image, BlockLayout())), after.Block());
  EXPECT_TRUE(AllZero(image, kBlockAt, kBlockAt + kBlockEntries));
  EXPECT_EQ(Entries(ReadTables(image, MapLayout())), before.Map());
}

TEST(RelocateInImage, ASecondSaveErasesOnlyWhatIsThereAndReusesIt) {
  const Planes first = VariedPlanes();
  Bytes image = SmallImage(kSize1M, first);
  RelocateInImage(image, MapLayout(), first.Map());
  const auto firstSize = static_cast<std::int64_t>(EncodeRleStream(first.mapLow).size() +
                                                   EncodeRleStream(first.mapHigh).size());
  // The change table lands right behind the map.
  RelocateInImage(image, BlockLayout(), first.Block());
  ASSERT_EQ(ReadTables(image, BlockLayout())[0].offset, kFree + firstSize);

  const Planes second = UniformPlanes(7);
  RelocateInImage(image, MapLayout(), second.Map());
  const auto map = ReadTables(image, MapLayout());
  EXPECT_EQ(map[0].offset, kFree);
  EXPECT_EQ(Entries(map), second.Map());
  const std::int64_t secondEnd = map[1].offset + static_cast<std::int64_t>(map[1].consumedBytes);
  EXPECT_TRUE(AllZero(image, secondEnd, kFree + firstSize));
  EXPECT_EQ(Entries(ReadTables(image, BlockLayout())), first.Block());
  EXPECT_EQ(image.size(), static_cast<std::size_t>(kSize1M));
}

TEST(RelocateInImage, GrowsAFullImageAndWritesAtTheStartOfTheGrowth) {
  const Planes planes = VariedPlanes();
  Bytes image = SmallImage(kSize512K, planes);
  const SaveReport report = RelocateInImage(image, MapLayout(), planes.Map());
  EXPECT_EQ(image.size(), static_cast<std::size_t>(kSize1M));
  EXPECT_EQ(report.sizeBefore, static_cast<std::size_t>(kSize512K));
  EXPECT_EQ(report.sizeAfter, static_cast<std::size_t>(kSize1M));
  ASSERT_EQ(report.tables.size(), 2u);
  EXPECT_EQ(report.tables[0].address, 0x108000u);
  EXPECT_EQ(image[kMapBankField], 0x10);
  EXPECT_EQ(image[kMapLowAddressField], 0x00);
  EXPECT_EQ(image[kMapLowAddressField + 1], 0x80);
  EXPECT_EQ(Entries(ReadTables(image, MapLayout())), planes.Map());
}

TEST(RelocateInImage, WithoutRoomChangesNothingAndSaysHowMuchWasNeeded) {
  const Planes planes = VariedPlanes();
  const std::size_t needed = kBlockEntries + EncodeRleStream(planes.blockHigh).size();
  for (const std::size_t size : {std::size_t{kSize3M}, std::size_t{kSize1M} + 1}) {
    SCOPED_TRACE(size);
    Bytes image = SmallImage(size, planes);
    std::fill(image.begin() + kFree, image.end(), 0xEA);
    const Bytes before = image;
    EXPECT_THAT(ErrorOf([&] { RelocateInImage(image, BlockLayout(), planes.Block()); }),
                HasSubstr(std::to_string(needed) + " bytes"));
    EXPECT_EQ(image, before);
  }
}

TEST(RelocateInImage, RefusesOldPointersItCannotFollow) {
  Bytes image = SmallImage(kSize1M, VariedPlanes());
  WritePointer(image, BlockHighPointer, kSize1M + 10);
  const Bytes before = image;
  EXPECT_EQ(ErrorOf([&] { RelocateInImage(image, BlockLayout(), UniformPlanes(1).Block()); }),
            "the change table's high-byte stream points outside the image");
  EXPECT_EQ(image, before);
}

TEST(RelocateInImage, NeverErasesTheCopierHeader) {
  Bytes image = SmallImage(kSize1M, VariedPlanes());
  std::fill_n(image.begin(), kHeaderSize, 0x11);
  WritePointer(image, MapLowPointer, 100);
  RelocateInImage(image, MapLayout(), UniformPlanes(1).Map());
  EXPECT_TRUE(std::all_of(image.begin(), image.begin() + kHeaderSize, [](std::uint8_t b) { return b == 0x11; }));
}

// The other editor's live tables may end in zero bytes or hold long runs of
// them; a save must neither erase nor overwrite them.
TEST(RelocateInImage, KeepsTheOtherEditorsTablesWhole) {
  struct Case {
    const char* what;
    Planes planes;
    const ProgramLayout& first;
    const ProgramLayout& second;
  };
  Planes mapEndsInZeros = VariedPlanes();
  std::fill(mapEndsInZeros.mapHigh.end() - 32, mapEndsInZeros.mapHigh.end(), 0);
  Planes zerosInBlockLow = VariedPlanes();
  std::fill(zerosInBlockLow.blockLow.begin() + 100, zerosInBlockLow.blockLow.begin() + 3200, 0);
  zerosInBlockLow.mapLow = UniformPlanes(4).mapLow;
  zerosInBlockLow.mapHigh = UniformPlanes(5).mapHigh;
  const Case cases[] = {
      {"map high plane ends in zeros, then the change table", mapEndsInZeros, MapLayout(), BlockLayout()},
      {"zeros inside the change table's low bytes, then the map", zerosInBlockLow, BlockLayout(), MapLayout()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = SmallImage(kSize1M, VariedPlanes());
    const auto tablesOf = [&](const ProgramLayout& layout) {
      return &layout == &MapLayout() ? c.planes.Map() : c.planes.Block();
    };
    RelocateInImage(image, c.first, tablesOf(c.first));
    RelocateInImage(image, c.second, tablesOf(c.second));
    EXPECT_EQ(Entries(ReadTables(image, c.first)), tablesOf(c.first));
    EXPECT_EQ(Entries(ReadTables(image, c.second)), tablesOf(c.second));
  }
}

TEST(RelocateInImage, ErasingSkipsBytesTheOtherEditorStillUses) {
  const Planes planes = VariedPlanes();
  Bytes image = SmallImage(kSize1M, planes);
  // The map's old low stream claims to start inside the change table.
  WritePointer(image, MapLowPointer, kBlockAt);
  RelocateInImage(image, MapLayout(), planes.Map());
  EXPECT_EQ(Entries(ReadTables(image, BlockLayout())), planes.Block());
  EXPECT_EQ(Entries(ReadTables(image, MapLayout())), planes.Map());
}

// ---- Saving to a file ---------------------------------------------------------

class SaveFile : public ::testing::Test {
 protected:
  romtest::TempFolder folder_;
  const std::string path_ = folder_.Path("game.smc");
  const Planes planes_ = VariedPlanes();
};

TEST_F(SaveFile, WritesWhatTheImageInMemoryBecomes) {
  Bytes image = SmallImage(kSize512K, planes_);
  romtest::WriteBytes(path_, image);
  const Planes edited = UniformPlanes(6);
  RelocateData(path_, MapLayout(), edited.Map());
  RelocateInImage(image, MapLayout(), edited.Map());
  EXPECT_EQ(ReadImageFile(path_), image);
  EXPECT_EQ(Entries(LoadRom(path_, MapLayout()).tables), edited.Map());
}

TEST_F(SaveFile, ThatFailsLeavesTheFileAsItWas) {
  Bytes full = SmallImage(kSize3M, planes_);
  std::fill(full.begin() + kFree, full.end(), 0xEA);
  romtest::WriteBytes(path_, full);
  EXPECT_THAT(ErrorOf([&] { RelocateData(path_, MapLayout(), planes_.Map()); }), HasSubstr("No free space"));
  EXPECT_EQ(ReadImageFile(path_), full);

  std::filesystem::permissions(path_, std::filesystem::perms(0444));
  const auto readOnly = romtest::RunInChild(romtest::DropRoot, [&] { RelocateData(path_, MapLayout(), planes_.Map()); });
  ASSERT_TRUE(readOnly.ran);
  EXPECT_EQ(readOnly.message, "Cannot open file " + path_);
  EXPECT_EQ(ReadImageFile(path_), full);
}

TEST_F(SaveFile, NeverCreatesAFile) {
  const std::string missing = folder_.Path("missing.smc");
  EXPECT_EQ(ErrorOf([&] { RelocateData(missing, BlockLayout(), planes_.Block()); }), "Cannot open file " + missing);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace rom
