// Damaged images through the editors' one load path (LoadRom) and one save
// path (SaveTables): each is refused with a message that names what is
// wrong, or gives what is sound in it; none crashes, and none takes long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/freespace.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/pointerfields.h"
#include "rom/save.h"
#include "rom/tilemaprle.h"
#include "rom/tiles.h"
#include "romtest.h"
#include "testsupport/imagebuilder.h"

namespace rom {
namespace {

using namespace std::chrono_literals;

// Ends the whole run when one case outlives its bound: a hang must fail
// loudly instead of stalling the suite until some outer timeout.
class TimeBound {
 public:
  // The watchdog thread starts here and captures this, so the object has to stay in place until
  // the destructor joins the thread. The caller's own work runs on its own thread, with the bound
  // alive around it.
  TimeBound(std::string what, std::chrono::seconds limit)
      : watchdog_([this, what = std::move(what), limit] {
          std::unique_lock lock(mutex_);
          // The predicate is checked before the first wait and after each wakeup, so a case that
          // ends before the watchdog gets this far is not missed, and a spurious wakeup just waits
          // on. The result is false only when the limit passes with finished_ still false.
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
            std::fprintf(stderr, "'%s' took longer than %llds\n", what.c_str(), static_cast<long long>(limit.count()));
            // A stuck call on another thread cannot be interrupted from here, so the whole process
            // ends, after the message has named the case.
            std::abort();
          }
        }) {}
  // A copy would need a watchdog of its own, while the running one stays bound to the first
  // object's mutex and flag.
  TimeBound(const TimeBound&) = delete;
  TimeBound& operator=(const TimeBound&) = delete;
  ~TimeBound() {
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex, so that it cannot fall between the watchdog's check of the flag and
      // its going to sleep, where the notification would be lost.
      finished_ = true;
    }
    done_.notify_one();
    // The join must come before the members go away, since the watchdog still uses them.
    // Destroying a thread that is still joinable would also end the process.
    watchdog_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  // Declared last because members are initialized in declaration order: the thread may lock the
  // mutex and read the flag at once, so both must already exist.
  std::thread watchdog_;
};

// A sound 1 MiB image with every piece at the start of its own bank: the
// graphics files in bank 6, the map's streams in bank 10, the change table
// in bank 11, free space from 524800 on.
const testsupport::ImagePlan& Plan() {
  // Built once and shared. The order of the pieces matters to the cuts below: graphics, then map,
  // then change table, so a cut inside one piece leaves those before it whole.
  static const testsupport::ImagePlan plan = [] {
    testsupport::ImagePlan s = testsupport::SamplePlan(kSize1M);
    s.graphicsAt = rom::BankStart(6);
    s.mapAt = rom::BankStart(10);
    s.blockAt = rom::BankStart(11);
    return s;
  }();
  return plan;
}

// The helpers below copy this image before they damage it, so one case cannot leak into the next.
const Bytes& Sound() {
  static const Bytes image = testsupport::BuildImage(Plan());
  return image;
}

std::vector<Bytes> PlanTables(const ProgramLayout& layout) {
  // The layout is recognized by its address, not by its contents. A copy of the map's layout would
  // get the change table's planes.
  if (&layout == &MapLayout()) return {Plan().mapLow, Plan().mapHigh};
  return {Plan().blockLow, Plan().blockHigh};
}

std::int64_t StartOf(std::size_t table, const ProgramLayout& layout) {
  // Index 0 is the low-byte table and index 1 the high-byte one, in the order PlanTables returns
  // them.
  return ReadTables(Sound(), layout)[table].offset;
}

// Keeps the first `length` bytes, so the length must lie between 0 and the size of the sound
// image.
Bytes CutAt(std::int64_t length) { return Bytes(Sound().begin(), Sound().begin() + length); }

Bytes Poked(std::int64_t at, std::uint8_t value) {
  Bytes image = Sound();
  image[static_cast<std::size_t>(at)] = value;
  return image;
}

// Graphics file 30 (the last quarter) pointed at `at`, with `tail` written there.
Bytes LastFileAt(std::int64_t at, const Bytes& tail = {}) {
  Bytes image = Sound();
  WriteGraphicsFileOffset(image, 30, at);
  // The tail must fit between `at` and the end of the image, as nothing here grows it. One byte at
  // kSize1M - 1 just fits.
  std::copy(tail.begin(), tail.end(), image.begin() + at);
  return image;
}

Bytes RandomImage(std::int32_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes image(static_cast<std::size_t>(size));
  // The standard fixes the output of mt19937, so a seed gives the same noise on every platform.
  // Each byte is the low eight bits of one draw.
  for (std::uint8_t& b : image) b = static_cast<std::uint8_t>(random());
  return image;
}

// What loading must give for one editor: its tables as built (and, of the
// graphics, the first `soundQuarters` quarters as drawn), an error whose
// message holds the given words, or, for noise, either of the two.
struct Outcome {
  enum Kind { Loads, Refused, Either } kind;
  std::string words;
  // Read only for Loads. With 3, the tiles of the last quarter are not compared at all, whatever
  // the loader put there.
  int soundQuarters = 4;
};
const Outcome kLoads{Outcome::Loads, ""};
const Outcome kEither{Outcome::Either, ""};
Outcome Refused(std::string words) { return {Outcome::Refused, std::move(words)}; }
// A damaged graphics file does not refuse the load: the tables must still be whole, and the
// quarters before the damaged one as drawn.
Outcome LoadsWithSoundQuarters(int quarters) { return {Outcome::Loads, "", quarters}; }

struct DamageCase {
  // Also serves as the test's name, so it must be unique and hold nothing that googletest forbids
  // in names, such as spaces.
  std::string name;
  std::function<Bytes()> image;  // nothing: the path is a folder
  Outcome map;
  Outcome block;
};

// Googletest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

std::vector<DamageCase> DamageCases() {
  const std::string tooShort = "the file is too short to be an image of the game";
  // Two wordings tell the table errors apart. "Lies outside" means the table's start is already
  // past the end, as when a cut in the graphics bank removes banks 10 and 11. "Runs past the end"
  // means it starts inside but is cut before it is complete. The map has one bank field for both
  // streams, so poking it is reported for the low stream, which is read first. The change table
  // has a bank field for each half, so each is poked in its own case.
  return {
      {"AnEmptyFile", [] { return Bytes(); }, Refused(tooShort), Refused(tooShort)},
      {"AFolder", nullptr, Refused(": is a folder"), Refused(": is a folder")},
      {"CutBeforeTheGraphicsPointerTables", [] { return CutAt(10000); }, Refused(tooShort), Refused(tooShort)},
      {"CutBeforeThePointerFields", [] { return CutAt(kMapLowAddressField - 100); },
       Refused("too short to hold the pointer to the map's low-byte stream"),
       Refused("too short to hold the pointer to the change table's low bytes")},
      {"CutInsideTheLastPointerField", [] { return CutAt(kBlockLowAddressField + 1); },
       Refused("the map's low-byte stream lies outside the image"),
       Refused("too short to hold the pointer to the change table's low bytes")},
      {"CutInsideAGraphicsFile", [] { return CutAt(Plan().graphicsAt + 100); },
       Refused("the map's low-byte stream lies outside the image"),
       Refused("the change table's low bytes lies outside the image")},
      {"CutInsideTheMapsLowByteStream", [] { return CutAt(StartOf(0, MapLayout()) + 50); },
       Refused("the map's low-byte stream runs past the end of the image"),
       Refused("the change table's low bytes lies outside the image")},
      {"CutInsideTheMapsHighByteStream", [] { return CutAt(StartOf(1, MapLayout()) + 50); },
       Refused("the map's high-byte stream runs past the end of the image"),
       Refused("the change table's low bytes lies outside the image")},
      {"CutInsideTheChangeTablesLowBytes", [] { return CutAt(StartOf(0, BlockLayout()) + 100); }, kLoads,
       Refused("the change table's low bytes runs past the end of the image")},
      {"CutInsideTheChangeTablesHighByteStream", [] { return CutAt(StartOf(1, BlockLayout()) + 20); }, kLoads,
       Refused("the change table's high-byte stream runs past the end of the image")},
      {"TheMapsBankPastTheEnd", [] { return Poked(kMapBankField, 0x7F); },
       Refused("the map's low-byte stream lies outside the image"), kLoads},
      {"TheChangeTablesLowBankPastTheEnd", [] { return Poked(kBlockLowBankField, 0x7F); }, kLoads,
       Refused("the change table's low bytes lies outside the image")},
      {"TheChangeTablesHighBankPastTheEnd", [] { return Poked(kBlockHighBankField, 0x7F); }, kLoads,
       Refused("the change table's high-byte stream lies outside the image")},
      {"AGraphicsFileWithoutEndMarker", [] { return LastFileAt(kFreeSpaceStart); }, LoadsWithSoundQuarters(3),
       LoadsWithSoundQuarters(3)},
      {"AGraphicsFileCutInsideItsLongHeader", [] { return LastFileAt(kSize1M - 1, {0xE3}); }, LoadsWithSoundQuarters(3),
       LoadsWithSoundQuarters(3)},
      {"NoiseOf512KiB", [] { return RandomImage(kSize512K, 1); }, kEither, kEither},
      {"NoiseOf1MiB", [] { return RandomImage(kSize1M, 2); }, kEither, kEither},
      {"NoiseOf2MiB", [] { return RandomImage(kSize2M, 3); }, kEither, kEither},
      {"NoiseOf3MiB", [] { return RandomImage(kSize3M, 4); }, kEither, kEither},
  };
}

void ExpectSoundGraphics(const TilesAndPalettes& graphics, int soundQuarters) {
  // Multiplied before dividing, so that 3 quarters give three fourths of the sheet; 3 / 4 on its
  // own would be 0 in integers.
  const int soundTiles = soundQuarters * kSheetTiles / 4;
  for (int t = 0; t < soundTiles; ++t) ASSERT_EQ(graphics.sheet.tiles[t], Plan().tiles[t]) << "tile " << t;
}

void ExpectTablesInside(const LoadedRom& loaded, const ProgramLayout& layout, std::size_t imageSize) {
  // Asserted first, because the loop indexes both lists by the layout's count.
  ASSERT_EQ(loaded.tables.size(), layout.tables.size());
  for (std::size_t t = 0; t < layout.tables.size(); ++t) {
    EXPECT_EQ(loaded.tables[t].entries.size(), layout.tables[t].entries);
    // The sum is the offset just after the last byte read, so it may equal the image size.
    EXPECT_LE(static_cast<std::size_t>(loaded.tables[t].offset) + loaded.tables[t].consumedBytes, imageSize);
  }
}

// "Cannot open <path>: <why>" or "Cannot load <path>: <why>".
void ExpectNamesTheFile(const std::string& message, const std::string& path) {
  // Searching backwards from position 0 can match only at position 0, so this tests for a prefix.
  EXPECT_TRUE(message.rfind("Cannot open " + path + ": ", 0) == 0 ||
              message.rfind("Cannot load " + path + ": ", 0) == 0)
      << message;
}

void CheckLoad(const std::string& path, std::size_t imageSize, const ProgramLayout& layout, const Outcome& outcome) {
  std::optional<LoadedRom> loaded;
  std::string message;
  {
    // The bound covers the load alone. It ends with this block, so the comparisons below do not
    // count against the ten seconds.
    const TimeBound bound(path, 10s);
    try {
      loaded = LoadRom(path, layout);
    } catch (const RomError& error) {
      message = error.what();
    }
  }
  switch (outcome.kind) {
    case Outcome::Loads:
      // Must be an ASSERT, as the next lines dereference `loaded`. The message tells why the load
      // was refused.
      ASSERT_TRUE(loaded) << message;
      EXPECT_EQ(EntriesOf(loaded->tables), PlanTables(layout));
      ExpectSoundGraphics(loaded->graphics, outcome.soundQuarters);
      break;
    case Outcome::Refused:
      EXPECT_FALSE(loaded);
      EXPECT_NE(message.find(outcome.words), std::string::npos) << message;
      ExpectNamesTheFile(message, path);
      break;
    case Outcome::Either:
      // Noise has no expected contents, so only the sizes and bounds of the tables are checked, or
      // else the form of the message.
      if (loaded)
        ExpectTablesInside(*loaded, layout, imageSize);
      else
        ExpectNamesTheFile(message, path);
      break;
  }
}

using DamagedImage = romtest::CaseInScratchFolder<DamageCase>;

TEST_P(DamagedImage, IsRefusedByNameOrGivesWhatIsSound) {
  const DamageCase& damage = GetParam();
  const std::string path = folder_.Path("game.smc");
  Bytes image;
  // A case made with nullptr holds an empty function, which tests false here. The path then
  // becomes a folder, and the image size stays 0.
  if (damage.image) {
    image = damage.image();
    testsupport::WriteFile(path, image);
  } else {
    std::filesystem::create_directory(path);
  }
  {
    // A failed ASSERT inside CheckLoad returns from that function only, so the change table is
    // still checked after the map has failed.
    SCOPED_TRACE("map");
    CheckLoad(path, image.size(), MapLayout(), damage.map);
  }
  {
    SCOPED_TRACE("change table");
    CheckLoad(path, image.size(), BlockLayout(), damage.block);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedImage, ::testing::ValuesIn(DamageCases()),
                         [](const auto& row) { return row.param.name; });

// ---- Saving -----------------------------------------------------------------

// Tables unlike the sample's, so that a save that lost them would show.
std::vector<Bytes> Edited(const ProgramLayout& layout, std::uint8_t salt) {
  std::vector<Bytes> tables = PlanTables(layout);
  for (Bytes& table : tables) {
    // Changes positions 0, 7, 14 and so on: with salt 0x11 a byte of 0x05 becomes 0x14. The result
    // depends only on the layout and the salt, so a second call gives the tables to expect.
    for (std::size_t i = 0; i < table.size(); ++i)
      table[i] = static_cast<std::uint8_t>(table[i] ^ (i % 7 == 0 ? salt : 0));
  }
  return tables;
}

TEST(ChangedOnDisk, AfterTheOtherEditorSavedBothEditorsKeepTheirTables) {
  testsupport::ScratchFolder folder;
  const std::string path = folder.Path("game.smc");
  testsupport::WriteFile(path, Sound());
  const auto before = LoadRom(path, MapLayout());
  ASSERT_EQ(EntriesOf(before.tables), PlanTables(MapLayout()));

  // Two saves in a row through the same path. The map's save must start from the file as this one
  // leaves it; saving over the image loaded above would bring the old change table back.
  romtest::Save(path, BlockLayout(), Edited(BlockLayout(), 0x11));
  romtest::Save(path, MapLayout(), Edited(MapLayout(), 0x22));
  EXPECT_EQ(romtest::LoadedTables(path, MapLayout()), Edited(MapLayout(), 0x22));
  EXPECT_EQ(romtest::LoadedTables(path, BlockLayout()), Edited(BlockLayout(), 0x11));
}

// The file is replaced by another image after the map was loaded; the
// save erases exactly the map streams of the image it saves into.
struct Replacement {
  std::string name;
  testsupport::ImagePlan plan;
};

void PrintTo(const Replacement& replacement, std::ostream* out) { *out << replacement.name; }

std::vector<Replacement> Replacements() {
  testsupport::ImagePlan longer = Plan();
  // Neighbouring bytes differ by 13, or by 14 at each multiple of 50, so no two are equal and
  // run-length coding finds no runs to shorten.
  for (std::size_t i = 0; i < kMapEntries; ++i) longer.mapLow[i] = static_cast<std::uint8_t>(i * 13 + i / 50);
  longer.mapAt = rom::BankStart(12);

  // Uniform planes give the shortest streams, and the change table then
  // follows them directly, where a longer erase would reach it.
  testsupport::ImagePlan shorter = Plan();
  std::fill(shorter.mapLow.begin(), shorter.mapLow.end(), 0x05);
  std::fill(shorter.mapHigh.begin(), shorter.mapHigh.end(), 0x24);
  // Measured from the planes just filled, so this must follow the fills. It is the first byte
  // after both encoded streams.
  shorter.blockAt = shorter.mapAt + static_cast<std::int64_t>(EncodeRleStream(shorter.mapLow).size() +
                                                              EncodeRleStream(shorter.mapHigh).size());
  return {{"LongerMapStreamsElsewhere", longer}, {"ShorterMapStreamsRightBeforeTheChangeTable", shorter}};
}

class ReplacedOnDisk : public ::testing::TestWithParam<Replacement> {};

TEST_P(ReplacedOnDisk, TheSaveErasesOnlyTheStreamsOfTheImageItSaves) {
  testsupport::ScratchFolder folder;
  const std::string path = folder.Path("game.smc");
  testsupport::WriteFile(path, Sound());
  ASSERT_EQ(romtest::LoadedTables(path, MapLayout()), PlanTables(MapLayout()));

  const Bytes replaced = testsupport::BuildImage(GetParam().plan);
  testsupport::WriteFile(path, replaced);
  // Measured in the replacement before the save, since the save wipes these bytes and moves the
  // pointers that lead to them.
  std::vector<Extent> oldStreams;
  for (const TableLayout& table : MapLayout().tables)
    oldStreams.push_back(MeasureTable(replaced, table, RleReading::Map));

  romtest::Save(path, MapLayout(), Edited(MapLayout(), 0x33));
  const Bytes saved = ReadImageFile(path);
  EXPECT_EQ(romtest::LoadedTables(path, MapLayout()), Edited(MapLayout(), 0x33));
  EXPECT_EQ(romtest::LoadedTables(path, BlockLayout()),
            (std::vector<Bytes>{GetParam().plan.blockLow, GetParam().plan.blockHigh}));

  const auto inOldStream = [&](std::int64_t at) {
    return std::any_of(oldStreams.begin(), oldStreams.end(),
                       [at](const Extent& e) { return at >= e.offset && at < e.end(); });
  };
  // The bank byte and the two 2-byte addresses may change, because the pointers follow the streams
  // to their new place.
  const auto isMapField = [](std::int64_t at) {
    return at == kMapBankField || (at >= kMapLowAddressField && at < kMapLowAddressField + 2) ||
           (at >= kMapHighAddressField && at < kMapHighAddressField + 2);
  };
  // Stops where free space begins, as the new streams may be written from there on. Below it each
  // byte is an erased stream byte, a pointer field of the map, or unchanged.
  for (std::int64_t at = 0; at < kFreeSpaceStart; ++at) {
    const auto i = static_cast<std::size_t>(at);
    if (inOldStream(at)) {
      ASSERT_EQ(saved[i], 0) << "old stream byte " << at << " left behind";
    } else if (!isMapField(at)) {
      ASSERT_EQ(saved[i], replaced[i]) << "byte " << at << " changed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplacedOnDisk, ::testing::ValuesIn(Replacements()),
                         [](const auto& row) { return row.param.name; });

// Images whose tables claim bytes of the other editor's pointer fields.
class SavingIntoDamagedImages : public ::testing::Test {
 protected:
  // Must stay before path_, whose initializer uses it.
  testsupport::ScratchFolder folder_;
  const std::string path_ = folder_.Path("game.smc");
};

// A map save rewrites the map's pointer fields; where the change table's
// raw low bytes cover them, the save is refused instead.
TEST_F(SavingIntoDamagedImages, IsRefusedWhenTheOtherEditorsTableCoversThePointerFields) {
  Bytes covered = Sound();
  // The table's raw low bytes start four bytes before the map's bank field, so its fifth byte is
  // that field.
  WritePointer(covered, BlockLowPointer, kMapBankField - 4);
  testsupport::WriteFile(path_, covered);
  try {
    romtest::Save(path_, MapLayout(), Edited(MapLayout(), 0x44));
    ADD_FAILURE() << "the map was saved over the change table";
  } catch (const RomError& error) {
    EXPECT_NE(std::string(error.what()).find("The pointers to the map lie inside another table"), std::string::npos)
        << error.what();
  }
  // Compared inside EXPECT_TRUE so that a failure does not print two whole images.
  EXPECT_TRUE(ReadImageFile(path_) == covered) << "the file changed";
}

// Erasing an old stream that runs over the other editor's pointer fields
// leaves those fields alone.
TEST_F(SavingIntoDamagedImages, KeepsTheOtherEditorsPointerFieldsThatAnOldStreamCovers) {
  Bytes overlapping = Sound();
  WritePointer(overlapping, MapLowPointer, kBlockHighAddressField - 10);
  const Extent oldLow = MeasureTable(overlapping, MapLayout().tables[0], RleReading::Map);
  // These two checks hold the premise: the old stream starts before the change table's high bank
  // field and ends after it. Without that overlap the test would pass without proving anything.
  ASSERT_LT(oldLow.offset, kBlockHighBankField);
  ASSERT_GT(oldLow.end(), kBlockHighBankField);
  testsupport::WriteFile(path_, overlapping);
  // Read before the save for comparison. Had the erase zeroed the bank field, the high-byte stream
  // would be looked for in another bank.
  const std::vector<Bytes> blockBefore = romtest::LoadedTables(path_, BlockLayout());

  romtest::Save(path_, MapLayout(), Edited(MapLayout(), 0x55));
  EXPECT_EQ(romtest::LoadedTables(path_, MapLayout()), Edited(MapLayout(), 0x55));
  EXPECT_EQ(romtest::LoadedTables(path_, BlockLayout()), blockBefore);
}

}  // namespace
}  // namespace rom
