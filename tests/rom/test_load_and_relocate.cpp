/*
 * Tests how the editors' tables are read from an image, moved into free space by a save, and
 * written back to a file. The tests on memory mostly use a bare image with nothing but the two
 * editors' tables and pointers, while those that need valid graphics or go through a file use
 * images from the test support. The same pattern recurs: prepare or damage an image, run the
 * operation, then read both editors' tables again, because a save for one editor must leave the
 * other's intact. After a refused save, the image or file must equal its earlier copy byte for
 * byte.
 */
#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/freespace.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/palette.h"
#include "rom/pointerfields.h"
#include "rom/save.h"
#include "rom/tilemaprle.h"
#include "rom/wording.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "romtest.h"
#include "testsupport/imagebuilder.h"

namespace rom {
namespace {

using romtest::ErrorOf;
using testsupport::ReadFile;

using ::testing::HasSubstr;

// Where the small test images keep the editors' tables: at the start of
// banks $09 and $0A, below the free space like the game's own data, so
// that the map's two streams share their bank.
constexpr std::int64_t kMapAt = BankStart(9);
constexpr std::int64_t kBlockAt = BankStart(10);
// A save puts tables here when the first free run is long enough; the pointer to this place reads
// $10:8000.
constexpr std::int64_t kFree = kFreeSpaceStart;

// The tables of both editors in decoded form, all entries zero until filled. Map and Block list
// the low plane before the high one, the order in which the layouts list their tables, so the
// results compare directly with EntriesOf and can be passed to a save.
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
    // In each group of 64 entries, the first half holds runs of eight equal bytes and the second
    // half changes at each step: entries 8 to 15 are 1, and entry 40 is 40 * 37 % 251 = 225. The
    // remainders keep the values at 250 or below.
    planes.mapLow[i] = static_cast<std::uint8_t>(i % 64 < 32 ? (i / 8) % 250 : (i * 37) % 251);
    planes.mapHigh[i] = static_cast<std::uint8_t>(((i / 64) % 8) << 2 | (i % 96 == 5 ? 0x40 : 0));
  }
  for (std::size_t i = 0; i < kBlockEntries; ++i) {
    planes.blockLow[i] = static_cast<std::uint8_t>((i * 13 + 1) % 250);
    // The top bit alternates, so no two neighbours are equal and the plane offers no runs: entry
    // 16 is 0x04 and entry 17 is 0x84.
    planes.blockHigh[i] = static_cast<std::uint8_t>(((i / 16) % 8) << 2 | (i % 2 ? 0x80 : 0));
  }
  return planes;
}

// Planes of one value encode to much shorter streams than the varied ones, which the tests use to
// leave a remainder of the old tables behind the new. The value must not be 0xFF, for the reason
// given at VariedPlanes.
Planes UniformPlanes(std::uint8_t value) {
  Planes planes;
  for (Bytes* plane : {&planes.mapLow, &planes.mapHigh, &planes.blockLow, &planes.blockHigh}) {
    std::fill(plane->begin(), plane->end(), value);
  }
  return planes;
}

// Overwrites in place and never extends the image, so the caller must make sure that the bytes fit
// behind `at`.
void Put(Bytes& image, std::int64_t at, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + at);
}

// A zero image holding both editors' tables at kMapAt and kBlockAt.
Bytes SmallImage(std::size_t size, const Planes& planes) {
  Bytes image(size, 0);
  const Bytes low = EncodeRleStream(planes.mapLow);
  const auto lowSize = static_cast<std::int64_t>(low.size());
  Put(image, kMapAt, low);
  // The high stream follows the low one without a gap. The map has one bank byte for both
  // pointers, so its two streams have to share a bank.
  Put(image, kMapAt + lowSize, EncodeRleStream(planes.mapHigh));
  WritePointer(image, MapLowPointer, kMapAt);
  WritePointer(image, MapHighPointer, kMapAt + lowSize);
  // The low bytes of the change table go in as they are, one byte an entry; only its high plane is
  // encoded. The size passed in must therefore reach past the end of that stream.
  Put(image, kBlockAt, planes.blockLow);
  Put(image, kBlockAt + kBlockEntries, EncodeRleStream(planes.blockHigh));
  WritePointer(image, BlockLowPointer, kBlockAt);
  WritePointer(image, BlockHighPointer, kBlockAt + kBlockEntries);
  return image;
}

// The range is half open: the byte at `to` is not looked at.
bool AllZero(const Bytes& image, std::int64_t from, std::int64_t to) {
  return std::all_of(image.begin() + from, image.begin() + to, [](std::uint8_t b) { return b == 0; });
}

// ---- Loading ----------------------------------------------------------------

TEST(ReadTables, GivesEveryTableWithItsPlaceAndSize) {
  const Planes planes = VariedPlanes();
  const Bytes image = SmallImage(kSize512K, planes);
  const auto lowSize = static_cast<std::int64_t>(EncodeRleStream(planes.mapLow).size());

  const auto map = ReadTables(image, MapLayout());
  EXPECT_EQ(EntriesOf(map), planes.Map());
  EXPECT_EQ(map[0].offset, kMapAt);
  EXPECT_EQ(map[0].consumedBytes, static_cast<std::size_t>(lowSize));
  EXPECT_EQ(map[1].offset, kMapAt + lowSize);
  EXPECT_EQ(map[1].consumedBytes, EncodeRleStream(planes.mapHigh).size());

  const auto block = ReadTables(image, BlockLayout());
  EXPECT_EQ(EntriesOf(block), planes.Block());
  EXPECT_EQ(block[0].consumedBytes, kBlockEntries);
  EXPECT_EQ(block[1].offset, kBlockAt + kBlockEntries);

  // Measuring a table without keeping its entries must give the same place and length as the full
  // read, since a save erases old tables by their extent.
  const Extent high = MeasureTable(image, MapLayout().tables[1], RleReading::Map);
  EXPECT_EQ(high.offset, map[1].offset);
  EXPECT_EQ(high.length, static_cast<std::int64_t>(map[1].consumedBytes));
}

TEST(ReadTables, LeavesEntriesAfterAnEndMarkerAtZero) {
  Bytes image = SmallImage(kSize512K, UniformPlanes(9));
  // This stream yields a single entry of value 1 and then ends. The marker counts as consumed,
  // which makes four bytes, and the entries not reached stay 0 without being an error.
  Put(image, kBlockAt + kBlockEntries, {0x00, 0x01, 0xCF, 0xFF});
  const auto block = ReadTables(image, BlockLayout());
  EXPECT_EQ(block[1].consumedBytes, 4u);
  EXPECT_EQ(block[1].entries[0], 1);
  EXPECT_TRUE(std::all_of(block[1].entries.begin() + 1, block[1].entries.end(), [](std::uint8_t b) { return b == 0; }));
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
         // The low pointer moves to 600 so that it still lies inside the image after the cut. The
         // cut leaves the first of the two address bytes of the high pointer, one too few.
         WritePointer(image, MapLowPointer, 600);
         image.resize(kMapHighAddressField + 1);
       },
       "the image is too short to hold the pointer to the map's high-byte stream"},
      {MapLayout(), [](Bytes& image) { WritePointer(image, MapLowPointer, kSize512K); },
       "the map's low-byte stream lies outside the image (its pointer says $10:8000)"},
      {MapLayout(),
       [](Bytes& image) {  // $00:0000 lies before the file
         image[kMapBankField] = 0;
         std::fill_n(image.begin() + kMapLowAddressField, 2, 0);
       },
       "the map's low-byte stream lies outside the image (its pointer says $00:0000)"},
      {BlockLayout(), [](Bytes& image) { image.resize(kBlockLowBankField); },
       "the image is too short to hold the pointer to the change table's low bytes"},
      {BlockLayout(), [](Bytes& image) { WritePointer(image, BlockLowPointer, kSize512K - 100); },
       "the change table's low bytes runs past the end of the image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case damages its own copy, so no damage carries over to the next. The whole message is
    // compared, including the name of the table and the address its pointer holds.
    Bytes image = whole;
    c.damage(image);
    EXPECT_EQ(ErrorOf([&] { ReadTables(image, c.layout); }), c.message);
  }
}

TEST(DecodeRom, RefusesAnImageTooShortForGraphicsAndPalettes) {
  const Bytes image(15000, 0);
  EXPECT_THAT(ErrorOf([&] { DecodeRom(image, MapLayout()); }), HasSubstr("the file is too short"));
}

TEST(DecodeRom, ReadsTheTablesOfAnImageWhateverItsGraphics) {
  const Planes planes = VariedPlanes();
  // The small image has zeros where graphics and their pointers belong, and the load still
  // succeeds. A save into a file is stricter: CheckSavableImage refuses an image whose graphics
  // pointers are zero.
  const LoadedRom loaded = DecodeRom(SmallImage(kSize512K, planes), BlockLayout());
  EXPECT_EQ(EntriesOf(loaded.tables), planes.Block());
}

// ---- The save in memory: relocation and read-back ---------------------------

// What a save in memory must leave besides its new pointers: the saver's
// tables read back as `saved`, the place of its old tables [first, end)
// erased, and the other editor's tables read as `kept`.
void ExpectSavedErasedAndKept(const Bytes& image, const ProgramLayout& saver, const std::vector<Bytes>& saved,
                              std::pair<std::int64_t, std::int64_t> erased, const std::vector<Bytes>& kept) {
  // Layouts are told apart by address. This works because MapLayout and BlockLayout return a
  // reference to the same object on each call; a copy of a layout would be taken for the map's
  // saver being absent.
  const ProgramLayout& other = &saver == &MapLayout() ? BlockLayout() : MapLayout();
  EXPECT_EQ(EntriesOf(ReadTables(image, saver)), saved);
  EXPECT_TRUE(AllZero(image, erased.first, erased.second));
  EXPECT_EQ(EntriesOf(ReadTables(image, other)), kept);
}

TEST(SaveTablesInImage, PutsBothMapStreamsBackToBackInOneBank) {
  const Planes before = VariedPlanes();
  Bytes image = SmallImage(kSize1M, before);
  // The new streams are shorter than the old ones and land elsewhere, so the old place must be
  // zero over its full former length.
  const Planes after = UniformPlanes(3);
  const auto lowSize = static_cast<std::int64_t>(EncodeRleStream(after.mapLow).size());
  const auto oldSize =
      static_cast<std::int64_t>(EncodeRleStream(before.mapLow).size() + EncodeRleStream(before.mapHigh).size());

  SaveTablesInImage(image, MapLayout(), after.Map());

  EXPECT_EQ(ReadPointer(image, MapLowPointer, "the map"), kFree);
  const auto address = [&](std::int32_t at) { return image[at] | image[at + 1] << 8; };
  // Subtracting the bare 16-bit addresses gives the distance between the streams only because both
  // lie in the same bank. Addresses are stored low byte first.
  EXPECT_EQ(address(kMapHighAddressField) - address(kMapLowAddressField), lowSize);
  EXPECT_EQ(image[kMapBankField], 0x10);
  ExpectSavedErasedAndKept(image, MapLayout(), after.Map(), {kMapAt, kMapAt + oldSize}, before.Block());
}

TEST(SaveTablesInImage, PutsTheChangeTableStreamRightAfterItsLowBytes) {
  const Planes before = VariedPlanes();
  Bytes image = SmallImage(kSize1M, before);
  Planes after = before;
  // Both planes change, so neither table can pass the read-back with its old content.
  std::reverse(after.blockLow.begin(), after.blockLow.end());
  std::fill_n(after.blockHigh.begin(), 100, 0x24);

  const SaveReport report = SaveTablesInImage(image, BlockLayout(), after.Block());

  const std::int64_t low = ReadPointer(image, BlockLowPointer, "the low bytes");
  const std::int64_t high = ReadPointer(image, BlockHighPointer, "the high bytes");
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
  // The low bytes and the stream have a bank byte each, unlike the map's pair, so here the two
  // fields have to be compared to show that both start in one bank.
  EXPECT_EQ(image[kBlockLowBankField], image[kBlockHighBankField]);
  ExpectSavedErasedAndKept(image, BlockLayout(), after.Block(), {kBlockAt, kBlockAt + kBlockEntries}, before.Map());
}

TEST(SaveTablesInImage, ASecondSaveErasesOnlyWhatIsThereAndReusesIt) {
  const Planes first = VariedPlanes();
  Bytes image = SmallImage(kSize1M, first);
  // The first save takes the map out of the low banks to the start of the free space. This is the
  // position the second map save later has to give up and reuse.
  SaveTablesInImage(image, MapLayout(), first.Map());
  const auto firstSize =
      static_cast<std::int64_t>(EncodeRleStream(first.mapLow).size() + EncodeRleStream(first.mapHigh).size());
  // The change table lands right behind the map.
  SaveTablesInImage(image, BlockLayout(), first.Block());
  ASSERT_EQ(ReadTables(image, BlockLayout())[0].offset, kFree + firstSize);

  const Planes second = UniformPlanes(7);
  SaveTablesInImage(image, MapLayout(), second.Map());
  const auto map = ReadTables(image, MapLayout());
  // The place held the map's own old streams until this save, so they must count as free for the
  // new ones. Otherwise the map would have landed behind the change table.
  EXPECT_EQ(map[0].offset, kFree);
  EXPECT_EQ(EntriesOf(map), second.Map());
  const std::int64_t secondEnd = map[1].offset + static_cast<std::int64_t>(map[1].consumedBytes);
  // The new streams are shorter than the old, and what is left up to the start of the change table
  // must be erased. The change table begins exactly at the end of this range and must survive.
  EXPECT_TRUE(AllZero(image, secondEnd, kFree + firstSize));
  EXPECT_EQ(EntriesOf(ReadTables(image, BlockLayout())), first.Block());
  EXPECT_EQ(image.size(), static_cast<std::size_t>(kSize1M));
}

TEST(SaveTablesInImage, GrowsAFullImageAndWritesAtTheStartOfTheGrowth) {
  const Planes planes = VariedPlanes();
  // An image of 512 KiB ends where the free space would start, so the save has to enlarge it to 1
  // MiB before it can place anything.
  Bytes image = SmallImage(kSize512K, planes);
  const SaveReport report = SaveTablesInImage(image, MapLayout(), planes.Map());
  EXPECT_EQ(image.size(), static_cast<std::size_t>(kSize1M));
  EXPECT_EQ(report.sizeBefore, static_cast<std::size_t>(kSize512K));
  EXPECT_EQ(report.sizeAfter, static_cast<std::size_t>(kSize1M));
  ASSERT_EQ(report.tables.size(), 2u);
  EXPECT_EQ(report.tables[0].address, 0x108000u);
  EXPECT_EQ(image[kMapBankField], 0x10);
  EXPECT_EQ(image[kMapLowAddressField], 0x00);
  EXPECT_EQ(image[kMapLowAddressField + 1], 0x80);
  EXPECT_EQ(EntriesOf(ReadTables(image, MapLayout())), planes.Map());
}

TEST(SaveTablesInImage, WithoutRoomChangesNothingAndSaysHowMuchWasNeeded) {
  const Planes planes = VariedPlanes();
  const std::size_t needed = kBlockEntries + EncodeRleStream(planes.blockHigh).size();
  // A 3 MiB image cannot grow, and neither can one whose size is a byte off a regular size. The
  // bytes beyond the free space start are filled, while zeros remain below it, so this also shows
  // that those are not used as room.
  for (const std::size_t size : {std::size_t{kSize3M}, std::size_t{kSize1M} + 1}) {
    SCOPED_TRACE(size);
    Bytes image = SmallImage(size, planes);
    std::fill(image.begin() + kFree, image.end(), 0xEA);
    const Bytes before = image;
    EXPECT_THAT(ErrorOf([&] { SaveTablesInImage(image, BlockLayout(), planes.Block()); }),
                HasSubstr(ByteCount(static_cast<std::int64_t>(needed))));
    EXPECT_EQ(image, before);
  }
}

TEST(SaveTablesInImage, RefusesOldPointersItCannotFollow) {
  Bytes image = SmallImage(kSize1M, VariedPlanes());
  // Ten bytes past the end of a 1 MiB image is $20:800A. The old extent cannot be measured from
  // there, and the save must stop before it changes a byte, even though there is room for the new
  // tables.
  WritePointer(image, BlockHighPointer, kSize1M + 10);
  const Bytes before = image;
  EXPECT_EQ(ErrorOf([&] { SaveTablesInImage(image, BlockLayout(), UniformPlanes(1).Block()); }),
            "the change table's high-byte stream lies outside the image (its pointer says $20:800A)");
  EXPECT_EQ(image, before);
}

TEST(SaveTablesInImage, NeverErasesTheCopierHeader) {
  Bytes image = SmallImage(kSize1M, VariedPlanes());
  std::fill_n(image.begin(), kHeaderSize, 0x11);
  // The old low stream now seems to start inside the 512-byte header. Erasing it from there would
  // wipe header bytes, so the part that lies in the header must be left out.
  WritePointer(image, MapLowPointer, 100);
  SaveTablesInImage(image, MapLayout(), UniformPlanes(1).Map());
  EXPECT_TRUE(std::all_of(image.begin(), image.begin() + kHeaderSize, [](std::uint8_t b) { return b == 0x11; }));
}

// The other editor's live tables may end in zero bytes or hold long runs of
// them; a save must neither erase nor overwrite them.
TEST(SaveTablesInImage, KeepsTheOtherEditorsTablesWhole) {
  struct Case {
    const char* what;
    Planes planes;
    const ProgramLayout& first;
    const ProgramLayout& second;
  };
  Planes mapEndsInZeros = VariedPlanes();
  // The encoded high plane can then end in a zero byte, which looks like the start of the free
  // space behind it. A search by zeros alone would put the change table one byte too early and
  // damage the stream.
  std::fill(mapEndsInZeros.mapHigh.end() - 32, mapEndsInZeros.mapHigh.end(), 0);
  Planes zerosInBlockLow = VariedPlanes();
  // The low bytes are stored uncompressed, so these 3100 zeros stand in the image as a hole. The
  // uniform map planes below encode to streams short enough to fit into it, which tempts a search
  // that does not know the hole is in use.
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
    SaveTablesInImage(image, c.first, tablesOf(c.first));
    SaveTablesInImage(image, c.second, tablesOf(c.second));
    // The table saved first is the one at risk, because the second save looked for room next to
    // it. Both are read again all the same.
    EXPECT_EQ(EntriesOf(ReadTables(image, c.first)), tablesOf(c.first));
    EXPECT_EQ(EntriesOf(ReadTables(image, c.second)), tablesOf(c.second));
  }
}

TEST(SaveTablesInImage, ErasingSkipsBytesTheOtherEditorStillUses) {
  const Planes planes = VariedPlanes();
  Bytes image = SmallImage(kSize1M, planes);
  // The map's old low stream claims to start inside the change table.
  WritePointer(image, MapLowPointer, kBlockAt);
  SaveTablesInImage(image, MapLayout(), planes.Map());
  EXPECT_EQ(EntriesOf(ReadTables(image, BlockLayout())), planes.Block());
  EXPECT_EQ(EntriesOf(ReadTables(image, MapLayout())), planes.Map());
}

// Only what a bank byte can name is free space: nothing at or past bank
// $100 (kLargestImage), however large the image in memory is.
TEST(SaveTablesInImage, UsesOnlySpaceThePointerFieldsCanName) {
  const Planes planes = VariedPlanes();
  const Planes edited = UniformPlanes(2);
  // The two streams are placed as one piece, so the room needed is the sum of their sizes. In the
  // second case just half of that lies before kLargestImage, although the run of zeros itself goes
  // on and is long enough.
  const std::int64_t needed =
      static_cast<std::int64_t>(EncodeRleStream(edited.mapLow).size() + EncodeRleStream(edited.mapHigh).size());
  struct Case {
    const char* what;
    std::vector<Extent> zeros;  // beyond the free space start, all else is taken
    std::int64_t expected;      // where the map lands; 0: no room
  };
  const Case cases[] = {
      {"zeros only past the last bank", {{kLargestImage, 65536}}, 0},
      {"a run that starts in bank $FF and ends past it", {{kLargestImage - needed / 2, 65536}}, 0},
      {"exactly enough at the end of bank $FF", {{kLargestImage - needed, needed}}, kLargestImage - needed},
  };
  // The image reaches 64 KiB past what pointers can name, and all from the free space start on is
  // taken. Each case then clears just its own run, so there is no other place for the map to go.
  Bytes whole = SmallImage(static_cast<std::size_t>(kLargestImage + 65536), planes);
  std::fill(whole.begin() + kFree, whole.end(), 0xEA);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = whole;
    for (const Extent& zero : c.zeros) std::fill_n(image.begin() + zero.offset, zero.length, 0);
    const Bytes before = image;
    const std::string error = ErrorOf([&] { SaveTablesInImage(image, MapLayout(), edited.Map()); });
    if (c.expected == 0) {
      EXPECT_THAT(error, HasSubstr("No free space"));
      EXPECT_TRUE(image == before) << "the image changed";
    } else {
      EXPECT_EQ(error, "no error");
      // The map ends exactly at kLargestImage, which is the end of bank $FF. The limit is
      // exclusive, so a fit up to the last byte must be accepted.
      EXPECT_EQ(image[kMapBankField], 0xFF);
      EXPECT_EQ(ReadTables(image, MapLayout())[0].offset, c.expected);
      EXPECT_EQ(EntriesOf(ReadTables(image, MapLayout())), edited.Map());
    }
  }
}

// The relocated image is read back as a load would read it; where erasing
// the old tables or writing the new ones would change what else a load
// reads, nothing is saved.
TEST(SaveTablesInImage, RefusesAnImageThatWouldNotReadBackAsMeant) {
  // This check compares graphics and palettes before and after the save, so it starts from a
  // complete image and not from the bare one of SmallImage.
  const testsupport::ImagePlan plan = testsupport::SamplePlan(kSize1M);
  const Bytes sound = testsupport::BuildImage(plan);
  const std::int64_t mapAt = ReadTables(sound, MapLayout())[0].offset;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const ProgramLayout& saving;
    std::string difference;
  };
  // In the first case, erasing the map's old stream would wipe data that graphics file 30
  // decompresses. In the second, file 30 reads the zeros of the free space, which the new tables
  // would replace. In the third, the old stream seems to begin two bytes before the palette rows,
  // so erasing it would take colours along.
  const Case cases[] = {
      {"graphics file 30 inside the map's old stream",
       [&](Bytes& image) { WriteGraphicsFileOffset(image, 30, mapAt + 40); }, MapLayout(),
       "the overworld graphics would change"},
      {"graphics file 30 where the new tables go",
       [](Bytes& image) { WriteGraphicsFileOffset(image, 30, kFreeSpaceStart); }, BlockLayout(),
       "the overworld graphics would change"},
      {"the palette rows inside the change table's old stream",
       [](Bytes& image) { WritePointer(image, BlockHighPointer, kOverworldPaletteOffset - 2); }, BlockLayout(),
       "the overworld palettes would change"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = sound;
    c.damage(image);
    const Bytes before = image;
    const std::vector<Bytes> tables = &c.saving == &MapLayout() ? std::vector<Bytes>{plan.mapLow, plan.mapHigh}
                                                                : std::vector<Bytes>{plan.blockLow, plan.blockHigh};
    EXPECT_EQ(ErrorOf([&] { SaveTablesInImage(image, c.saving, tables); }),
              "the saved image would not read back as meant: " + c.difference + "; nothing was saved");
    EXPECT_TRUE(image == before) << "the image changed";
  }
}

// ---- Which files a save writes into -------------------------------------------

Bytes RandomBytes(std::size_t size, std::mt19937& random) {
  // The generator comes by reference, so each call continues the sequence and successive files
  // differ, while a fixed seed repeats the whole series on each run.
  Bytes bytes(size);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(CheckSavableImage, AcceptsEveryImageOurBuilderWrites) {
  std::vector<testsupport::ImagePlan> plans;
  for (const std::int32_t size : {kSize512K, kSize1M, kSize2M, kSize3M}) plans.push_back(testsupport::SamplePlan(size));
  plans.push_back(testsupport::SamplePlan(kSize1M));
  // Banks 20 to 22 lie beyond bank $10, where the free space starts. The check must not insist on
  // the game's data being below it, since a save moves tables there itself.
  plans.back().graphicsAt = BankStart(20);  // everything in the free space
  plans.back().mapAt = BankStart(21);
  plans.back().blockAt = BankStart(22);
  for (const testsupport::ImagePlan& plan : plans) {
    SCOPED_TRACE(plan.size);
    const Bytes image = testsupport::BuildImage(plan);
    for (const ProgramLayout* layout : AllLayouts()) {
      EXPECT_EQ(ErrorOf([&] { CheckSavableImage(image, *layout); }), "no error");
    }
  }
}

// Random files of image sizes: today's load reads some of them, but no save
// may write into any.
TEST(CheckSavableImage, RefusesRandomFilesOfImageSizes) {
  std::mt19937 random(20240601);
  int accepted = 0;
  for (int n = 0; n < 300; ++n) {
    // The sizes take turns: 512 KiB with the copier header, then 1 MiB without and with it. Over
    // 300 files and two layouts this makes 600 checks, none of which may pass.
    const std::size_t size = n % 3 == 0 ? kSize512K : n % 3 == 1 ? 1u << 20 : kSize1M;
    const Bytes image = RandomBytes(size, random);
    for (const ProgramLayout* layout : AllLayouts()) {
      if (ErrorOf([&] { CheckSavableImage(image, *layout); }) == "no error") ++accepted;
    }
  }
  EXPECT_EQ(accepted, 0);
}

TEST(CheckSavableImage, SaysWhatIsWrong) {
  const testsupport::ImagePlan plan = testsupport::SamplePlan(kSize1M);
  const Bytes sound = testsupport::BuildImage(plan);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string message;
  };
  // In the all-zero image the map's pointers are bad as well, yet the message names a graphics
  // file, so the graphics are checked first. File 8 ends up in zeros, and a zero header copies a
  // single byte, so reading goes on in steps of two without meeting 0xFF until the image ends.
  const Case cases[] = {
      {"all zero", [](Bytes& image) { std::fill(image.begin(), image.end(), 0); },
       "the pointer to graphics file 28 ($00:0000) is not a cartridge address"},
      {"a graphics file without end", [](Bytes& image) { WriteGraphicsFileOffset(image, 8, kFreeSpaceStart); },
       "graphics file 8 runs past the end of the image"},
      {"a graphics file past the end", [](Bytes& image) { WriteGraphicsFileOffset(image, 29, kSize2M); },
       "graphics file 29 lies outside the image (its pointer says $40:8000)"},
      {"a graphics file of more than 128 tiles",
       [](Bytes& image) {
         // The 128 tiles take 128 * 24 = 3072 bytes, so a stream that yields 3073 is over the
         // limit by a single byte.
         WriteGraphicsFileOffset(image, 30, kFreeSpaceStart);
         // Three byte fills of 1024 and a direct copy of one: 3073 bytes.
         const Bytes stream{0xE7, 0xFF, 0x11, 0xE7, 0xFF, 0x22, 0xE7, 0xFF, 0x33, 0x00, 0x44, 0xFF};
         std::copy(stream.begin(), stream.end(), image.begin() + kFreeSpaceStart);
       },
       "graphics file 30 holds more than the 128 tiles of its place in the overworld graphics"},
      {"the map below a bank's cartridge half",
       [](Bytes& image) {
         // Only the address changes and the bank stays $0A. Cartridge data appears in the upper
         // half of a bank, from $8000 on, so $7000 names none of it.
         image[kMapLowAddressField] = 0x00;
         image[kMapLowAddressField + 1] = 0x70;
       },
       "the pointer to the map's low-byte stream ($0A:7000) is not a cartridge address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = sound;
    c.damage(image);
    EXPECT_EQ(ErrorOf([&] { CheckSavableImage(image, MapLayout()); }), c.message);
  }
}

// ---- Saving to a file ---------------------------------------------------------

// A complete image of our builder holding `planes`.
Bytes BuiltImage(std::int32_t size, const Planes& planes) {
  // Graphics, colours and the position of each piece come from the sample plan; only the four
  // planes are replaced. The encoded planes still have to fit at those positions, or BuildImage
  // throws.
  testsupport::ImagePlan plan = testsupport::SamplePlan(size);
  plan.mapLow = planes.mapLow;
  plan.mapHigh = planes.mapHigh;
  plan.blockLow = planes.blockLow;
  plan.blockHigh = planes.blockHigh;
  return testsupport::BuildImage(plan);
}

class SaveFile : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so the folder must stay above the
  // path made from it. Each test gets a new fixture and with it a folder of its own.
  testsupport::ScratchFolder folder_;
  const std::string path_ = folder_.Path("game.smc");
  const Planes planes_ = VariedPlanes();
};

TEST_F(SaveFile, WritesWhatTheImageInMemoryBecomes) {
  Bytes image = BuiltImage(kSize512K, planes_);
  testsupport::WriteFile(path_, image);
  const Planes edited = UniformPlanes(6);
  // A save returns a question when it needs the user's decision, and an empty result when it has
  // written the file. The same save is then made in memory from the same bytes, and both results
  // must be equal, growth to 1 MiB included.
  EXPECT_FALSE(SaveTables(path_, MapLayout(), edited.Map()).has_value());
  SaveTablesInImage(image, MapLayout(), edited.Map());
  EXPECT_EQ(ReadFile(path_), image);
  EXPECT_EQ(romtest::LoadedTables(path_, MapLayout()), edited.Map());
}

TEST_F(SaveFile, ThatFailsLeavesTheFileAsItWas) {
  Bytes full = BuiltImage(kSize3M, planes_);
  std::fill(full.begin() + kFree, full.end(), 0xEA);
  testsupport::WriteFile(path_, full);
  EXPECT_THAT(ErrorOf([&] { romtest::Save(path_, MapLayout(), planes_.Map()); }),
              HasSubstr("Cannot save " + path_ + ": No free space"));
  EXPECT_EQ(ReadFile(path_), full);

  std::filesystem::permissions(path_, std::filesystem::perms(0444));
  // Root may write to a file whatever its permission bits say, so the save runs in a child process
  // that first gives up root. Without this the refusal could not be seen when the tests run as
  // root.
  const auto readOnly =
      testsupport::RunInChild(testsupport::DropRoot, [&] { romtest::Save(path_, MapLayout(), planes_.Map()); });
  ASSERT_TRUE(readOnly.ran);
  EXPECT_EQ(readOnly.message, "Cannot save " + path_ + ": Permission denied");
  EXPECT_EQ(ReadFile(path_), full);
}

TEST_F(SaveFile, NeverCreatesAFile) {
  const std::string missing = folder_.Path("missing.smc");
  // The message ends in the system's own text for a missing file. The check after it makes sure
  // that the failed attempt did not leave an empty file behind.
  EXPECT_EQ(ErrorOf([&] { romtest::Save(missing, BlockLayout(), planes_.Block()); }),
            "Cannot save " + missing + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// Of random files of an image's size, a save writes into none: each is
// refused by name, byte for byte as it was.
TEST_F(SaveFile, NeverWritesIntoAFileThatIsNoImageOfTheGame) {
  std::mt19937 random(7);
  for (int n = 0; n < 40; ++n) {
    SCOPED_TRACE(n);
    const Bytes noise = RandomBytes(1u << 20, random);
    testsupport::WriteFile(path_, noise);
    // The layouts take turns, so each editor's save is tried on 20 of the 40 files. The tables
    // passed must belong to the chosen layout.
    const ProgramLayout& layout = n % 2 ? MapLayout() : BlockLayout();
    EXPECT_THAT(ErrorOf([&] { romtest::Save(path_, layout, n % 2 ? planes_.Map() : planes_.Block()); }),
                HasSubstr("Cannot save " + path_ +
                          ": nothing was written, because it does not look like an image of the game: "));
    EXPECT_TRUE(ReadFile(path_) == noise) << "the file changed";
  }
}

// An image without the copier header loads, saves, grows by the same steps
// less 512 bytes, and never gets a header.
TEST_F(SaveFile, KeepsAnImageWithoutCopierHeaderWithout) {
  Bytes image = BuiltImage(kSize512K, planes_);
  // The file gets the image from byte 512 on, while `image` in memory keeps its header. The saves
  // are made on both, and the file must then match the memory image with its header cut off again.
  testsupport::WriteFile(path_, Bytes(image.begin() + kHeaderSize, image.end()));
  ASSERT_EQ(romtest::LoadedTables(path_, BlockLayout()), planes_.Block());

  const Planes edited = UniformPlanes(6);
  EXPECT_FALSE(SaveTables(path_, MapLayout(), edited.Map()).has_value());
  SaveTablesInImage(image, MapLayout(), edited.Map());
  EXPECT_EQ(image.size(), static_cast<std::size_t>(kSize1M));
  EXPECT_EQ(ReadFile(path_), Bytes(image.begin() + kHeaderSize, image.end()));
  // A grown file without header is exactly 1 MiB long; the image in memory is 512 bytes longer.
  EXPECT_EQ(std::filesystem::file_size(path_), 1u << 20);
  EXPECT_EQ(romtest::LoadedTables(path_, MapLayout()), edited.Map());
  EXPECT_EQ(romtest::LoadedTables(path_, BlockLayout()), planes_.Block());
}

std::uintmax_t Inode(const std::string& path) {
  // Inode numbers are unique only within a file system. The two names compared are in one scratch
  // folder, so equal numbers mean that they still lead to the same file.
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_ino;
}

// A file with a second name (hard link) is not split without the user's
// word: the save asks, and writes nothing until the user agrees.
TEST_F(SaveFile, AsksBeforeGivingOneOfAFilesNamesANewFile) {
  const Bytes image = BuiltImage(kSize1M, planes_);
  testsupport::WriteFile(path_, image);
  const std::string other = folder_.Path("other.smc");
  std::filesystem::create_hard_link(path_, other);
  const Planes edited = UniformPlanes(6);

  SaveContext context;
  const auto question = SaveTables(path_, MapLayout(), edited.Map(), context);
  ASSERT_TRUE(question.has_value());
  EXPECT_EQ(question->kind, SaveQuestion::Kind::FileHasOtherNames);
  EXPECT_THAT(question->text, HasSubstr(path_ + " has 2 names (hard links)"));
  EXPECT_EQ(Inode(path_), Inode(other));
  EXPECT_EQ(ReadFile(path_), image);

  // The answer is recorded in the context, so the repeated save must be given the same context or
  // it would ask again.
  question->Agree(context);
  EXPECT_FALSE(SaveTables(path_, MapLayout(), edited.Map(), context).has_value());
  EXPECT_EQ(romtest::LoadedTables(path_, MapLayout()), edited.Map());
  // The edited image went into a new file under the first name, and the second name still leads to
  // the old one. This is the split the question warned about.
  EXPECT_EQ(ReadFile(other), image);
}

// Two editors of the same kind on one image: each save asks before it
// replaces tables that another save changed since this editor's last load
// or save of the image. Changes to the other editor's tables ask nothing.
TEST_F(SaveFile, AsksBeforeReplacingTablesChangedSinceTheLastLoadOrSave) {
  testsupport::WriteFile(path_, BuiltImage(kSize1M, planes_));
  // The context keeps the image and the tables as they were loaded. Later saves compare the tables
  // on disk with these to notice a change by someone else.
  const auto contextOf = [&](const LoadedRom& loaded) { return SaveContext{{loaded.image, EntriesOf(loaded.tables)}}; };
  SaveContext first = contextOf(LoadRom(path_, MapLayout()));
  SaveContext second = contextOf(LoadRom(path_, MapLayout()));
  SaveContext block = contextOf(LoadRom(path_, BlockLayout()));
  const Planes mine = UniformPlanes(6);
  const Planes theirs = UniformPlanes(9);

  EXPECT_FALSE(SaveTables(path_, MapLayout(), mine.Map(), first).has_value());
  EXPECT_FALSE(SaveTables(path_, BlockLayout(), mine.Block(), block).has_value());
  // Taken after both the map save and the change table save, so the comparison below shows that
  // the save which asked wrote nothing at all.
  const Bytes afterFirst = ReadFile(path_);
  // The second editor loaded before the first one saved, so its context holds tables that are no
  // longer in the file, and the save has to ask.
  const auto question = SaveTables(path_, MapLayout(), theirs.Map(), second);
  ASSERT_TRUE(question.has_value());
  EXPECT_EQ(question->kind, SaveQuestion::Kind::TablesChangedOnDisk);
  EXPECT_THAT(question->text, HasSubstr("The map in " + path_ + " has been changed since you last loaded or saved it"));
  EXPECT_EQ(ReadFile(path_), afterFirst);

  question->Agree(second);
  EXPECT_FALSE(SaveTables(path_, MapLayout(), theirs.Map(), second).has_value());
  EXPECT_EQ(romtest::LoadedTables(path_, MapLayout()), theirs.Map());
  EXPECT_EQ(romtest::LoadedTables(path_, BlockLayout()), mine.Block());
  // The first editor's memory of the image is out of date now; its own
  // further saves ask too, the second's do not.
  EXPECT_TRUE(SaveTables(path_, MapLayout(), mine.Map(), first).has_value());
  // The call before this one only asked and wrote nothing, so the file still holds what the second
  // editor saved last, and its context matches.
  EXPECT_FALSE(SaveTables(path_, MapLayout(), mine.Map(), second).has_value());
}

}  // namespace
}  // namespace rom
