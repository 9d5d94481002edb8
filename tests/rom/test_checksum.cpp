// The cartridge header's checksum: the console's sum over the contents as
// it maps them, set right by a fix or by every save when asked, and left
// exactly as it was otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rom/checksum.h"
#include "rom/freespace.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/save.h"
#include "romtest.h"
#include "testsupport/imagebuilder.h"

namespace rom {
namespace {

constexpr std::int64_t kMiB = 1 << 20;
// The two words as the sum counts them: 0xFF, 0xFF, 0x00, 0x00.
constexpr std::uint16_t kWordsCounted = 0x1FE;

// An all-zero image whose contents are `contents` bytes long, with one byte
// of 1 at contents offset `marked`: it counts as often as the console
// sees it.
TEST(Checksum, CountsEachByteAsOftenAsTheConsoleSeesIt) {
  struct Case {
    std::int64_t contents;
    std::int64_t marked;
    int counted;
  };
  const Case cases[] = {
      {kSize512K - kHeaderSize, 0x12345, 1},
      {kSize3M - kHeaderSize, 2 * kMiB - 1, 1},  // the first 2 MiB once
      {kSize3M - kHeaderSize, 2 * kMiB, 2},      // the last 1 MiB twice
      {5 * kMiB, 4 * kMiB + 77, 4},              // 4 MiB, then 1 MiB four times
      {6 * kMiB, 5 * kMiB, 2},                   // 4 MiB, then 2 MiB twice
      {7 * kMiB, 5 * kMiB, 1},                   // 4 MiB, then 3 MiB as 2 MiB
      {7 * kMiB, 6 * kMiB + 5, 2},               //   and its last 1 MiB twice
      {5 * kMiB / 2, 2 * kMiB + 3, 4},           // 2 MiB, then 512 KiB four times
      {0x8000 + 0x100, 0x8000 + 0xFF, 0x80},     // 32 KiB, then 256 bytes 128 times
      {kLargestImage - kHeaderSize, 8 * kMiB - 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("contents of " + std::to_string(c.contents) + " bytes, marked at " + std::to_string(c.marked));
    Bytes image(static_cast<std::size_t>(kHeaderSize + c.contents), 0);
    image[static_cast<std::size_t>(kHeaderSize + c.marked)] = 1;
    EXPECT_EQ(ComputeChecksum(image), kWordsCounted + c.counted);
  }
}

// Whatever the two words hold, they count as 0xFFFF and 0x0000; the copier
// header never counts.
TEST(Checksum, IgnoresItsOwnWordsAndTheCopierHeader) {
  Bytes image = testsupport::BuildImage(testsupport::SamplePlan(kSize1M));
  const std::uint16_t computed = ComputeChecksum(image);
  std::fill_n(image.begin() + kChecksumComplementAt, 4, 0x5A);
  std::fill_n(image.begin(), kHeaderSize, 0x33);
  EXPECT_EQ(ComputeChecksum(image), computed);
}

TEST(Checksum, NeedsTheWholeCartridgeHeader) {
  const Bytes image(kHeaderSize + 0x8000 - 1, 0);
  EXPECT_THROW(ComputeChecksum(image), RomError);
}

TEST(Checksum, FixSetsOnlyItsFourBytes) {
  for (const std::int32_t size : {kSize512K, kSize1M, kSize2M, kSize3M}) {
    SCOPED_TRACE(size);
    const Bytes built = testsupport::BuildImage(testsupport::SamplePlan(size));
    Bytes image = built;
    ASSERT_FALSE(ReadChecksum(image).Matches());
    EXPECT_TRUE(FixChecksum(image));
    const ImageChecksum fixed = ReadChecksum(image);
    EXPECT_TRUE(fixed.Matches());
    EXPECT_EQ(fixed.checksum + fixed.complement, 0xFFFF);
    EXPECT_FALSE(FixChecksum(image));
    std::copy_n(built.begin() + kChecksumComplementAt, 4, image.begin() + kChecksumComplementAt);
    EXPECT_EQ(image, built);
  }
}

// Where a table of the editors lies on the checksum's words, setting them
// would change the table: refused, the image unchanged.
TEST(Checksum, FixRefusesToChangeATable) {
  testsupport::ImagePlan plan = testsupport::SamplePlan(kSize1M);
  plan.blockAt = kChecksumComplementAt - 100;
  const Bytes built = testsupport::BuildImage(plan);
  Bytes image = built;
  try {
    FixChecksum(image);
    FAIL() << "the fix went ahead";
  } catch (const RomError& error) {
    EXPECT_NE(std::string(error.what()).find("the change table's low bytes"), std::string::npos) << error.what();
  }
  EXPECT_EQ(image, built);
}

// A save sets the checksum right only when asked, on every image size and
// on the image it grows into; otherwise those bytes stay as they were.
TEST(Checksum, SetByASaveOnlyWhenAsked) {
  struct Case {
    std::int32_t size;
    bool hasHeader;
    std::size_t sizeAfter;
  };
  const Case cases[] = {
      {kSize512K, true, kSize1M},
      {kSize1M, false, kSize2M},
      {kSize2M, true, kSize3M},
      {kSize3M, false, kSize3M},
  };
  for (const Case& c : cases) {
    for (const bool fix : {false, true}) {
      SCOPED_TRACE(std::to_string(c.size) + (c.hasHeader ? " with" : " without") + " a copier header" +
                   (fix ? ", fixed" : ""));
      testsupport::ScratchFolder folder;
      testsupport::ImagePlan plan = testsupport::SamplePlan(c.size);
      for (std::uint8_t& byte : plan.mapLow) byte = static_cast<std::uint8_t>(byte ^ 0x21);
      Bytes image = testsupport::BuildImage(testsupport::SamplePlan(c.size));
      // No room where the image is: the save grows it, but the largest.
      if (c.size != kSize3M) std::fill(image.begin() + kFreeSpaceStart, image.end(), 0xEA);
      const std::string path = folder.Path(c.hasHeader ? "game.smc" : "game.sfc");
      testsupport::WriteFile(path, c.hasHeader ? image : Bytes(image.begin() + kHeaderSize, image.end()));

      SaveContext context;
      context.fixChecksum = fix;
      ASSERT_FALSE(SaveTables(path, MapLayout(), {plan.mapLow, plan.mapHigh}, context).has_value());
      const Bytes saved = ReadImageFile(path);
      EXPECT_EQ(saved.size(), c.sizeAfter);
      EXPECT_EQ(ReadChecksum(saved).Matches(), fix);
      if (!fix) {
        EXPECT_TRUE(std::equal(saved.begin() + kChecksumComplementAt, saved.begin() + kChecksumAt + 2,
                               image.begin() + kChecksumComplementAt));
      }
    }
  }
}

}  // namespace
}  // namespace rom
