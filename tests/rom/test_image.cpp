#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/freespace.h"
#include "rom/imagefile.h"
#include "rom/pointerfields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tempfolder.h"

namespace rom {
namespace {

using ::testing::HasSubstr;

// ---- Addresses ----------------------------------------------------------

TEST(RomAddress, KnownAddressesAndOffsetsCorrespond) {
  struct Case {
    std::uint32_t address;
    std::int64_t offset;
  };
  const Case cases[] = {
      {0x007E00, 0},         {0x007E64, 100},       {0x008000, 512},
      {0x00FFFF, 33279},     {0x018000, 33280},
      {0x04DC79, 155257},    {0x04DC72, 155250},    {0x04E4B0, 157360},
      {0x108000, 524800},    {0x10FFFF, 557567},    {0x118000, 557568},
      {0x1FFFFF, 1049087},   {0x5FFFFF, 3146239},   {0x808000, 4194816},
      {0xFFFFFF, 8389119},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(RomOffset(c.address), c.offset);
    EXPECT_EQ(SnesAddress(c.offset), c.address);
  }
}

TEST(RomAddress, BothEndsOfEveryBankRoundTrip) {
  for (std::uint32_t bank = 0; bank < 256; ++bank) {
    SCOPED_TRACE(bank);
    const std::int64_t first = 512 + 32768 * std::int64_t{bank};
    const std::int64_t last = first + 32767;
    EXPECT_EQ(RomOffset(bank << 16 | 0x8000), first);
    EXPECT_EQ(RomOffset(bank << 16 | 0xFFFF), last);
    EXPECT_EQ(SnesAddress(first), (bank << 16 | 0x8000));
    EXPECT_EQ(SnesAddress(last), (bank << 16 | 0xFFFF));
    EXPECT_EQ(BankOf(first), std::int64_t{bank});
    EXPECT_EQ(BankOf(last), std::int64_t{bank});
  }
}

TEST(RomAddress, LowAddressesFallIntoThePreviousBankOrBeforeTheFile) {
  EXPECT_EQ(RomOffset(0x100000), 492032);
  EXPECT_EQ(BankOf(RomOffset(0x100000)), 0x0F);
  EXPECT_EQ(RomOffset(0x000000), -32256);
}

// ---- Pointer fields -------------------------------------------------------

TEST(PointerFields, AreWrittenAsBankByteAndLittleEndianAddress) {
  Bytes image(kSize512K, 0);
  WritePointer(image, MapLowPointer, 524800 + 0x1234);
  EXPECT_EQ(image[kMapBankField], 0x10);
  EXPECT_EQ(image[kMapLowAddressField], 0x34);
  EXPECT_EQ(image[kMapLowAddressField + 1], 0x92);
  EXPECT_EQ(ReadPointer(image, MapLowPointer, "x"), 524800 + 0x1234);
}

TEST(PointerFields, PastTheEndOfTheImageAreReportedByName) {
  // The bank byte fits, the address's second byte does not.
  const Bytes image(kMapLowAddressField + 1, 0);
  try {
    ReadPointer(image, MapLowPointer, "the map's low-byte stream");
    FAIL() << "no error";
  } catch (const RomError& error) {
    EXPECT_STREQ(error.what(), "the image is too short to hold the pointer to the map's low-byte stream");
  }
  Bytes writable(image);
  EXPECT_THROW(WritePointer(writable, MapLowPointer, 524800), RomError);
}

// ---- Free space -----------------------------------------------------------

constexpr std::int64_t kBank16End = 557568;  // first byte of bank $11

struct FreeSpaceCase {
  const char* what;
  std::int32_t size;
  std::vector<Extent> zeros;  // on a background of non-zero bytes
  std::size_t length;
  std::vector<Extent> occupied;
  std::int64_t expected;
};

Bytes FreeSpaceImage(const FreeSpaceCase& c) {
  Bytes image(static_cast<std::size_t>(c.size), 0xEA);
  for (const Extent& zero : c.zeros) {
    std::fill_n(image.begin() + zero.offset, zero.length, 0);
  }
  return image;
}

TEST(FindFreeSpace, FollowsTheBankRules) {
  const std::int64_t end1M = kSize1M;
  const FreeSpaceCase cases[] = {
      {"a 512 KiB image has no free space", kSize512K, {{0, kSize512K}}, 1, {}, 0},
      {"an empty upper half starts at $10:8000", kSize1M, {{0, kSize1M}}, 100, {}, 524800},
      {"zeros before $10:8000 never count", kSize1M, {{524700, 150}}, 60, {}, 0},
      {"...but those after it do", kSize1M, {{524700, 150}}, 50, {}, 524800},
      {"a run across a bank end restarts at the next bank", kSize1M,
       {{kBank16End - 50, 250}}, 100, {}, kBank16End},
      {"the restart needs a whole run in the next bank", kSize1M,
       {{kBank16End - 50, 110}}, 100, {}, 0},
      {"exactly L zeros ending on a bank's last byte", kSize1M,
       {{kBank16End - 100, 100}}, 100, {}, kBank16End - 100},
      {"the first qualifying run wins", kSize1M, {{530000, 200}, {540000, 1000}}, 150, {}, 530000},
      {"a shorter run is passed over", kSize1M, {{530000, 200}, {540000, 1000}}, 300, {}, 540000},
      {"fewer than L zeros at the end of the image", kSize1M, {{end1M - 99, 99}}, 100, {}, 0},
      {"L zeros ending at the end of the image", kSize1M, {{end1M - 100, 100}}, 100, {}, end1M - 100},
      {"occupied bytes are not free", kSize1M, {{0, kSize1M}}, 100, {{524800, 10}}, 524810},
      {"one occupied byte splits a run", kSize1M, {{524800, 150}}, 100, {{524860, 1}}, 0},
      {"occupied extents outside the image are harmless", kSize1M, {{0, kSize1M}}, 100,
       {{-50, 40}, {end1M, 500}}, 524800},
  };
  for (const FreeSpaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindFreeSpace(FreeSpaceImage(c), c.length, c.occupied), c.expected);
  }
}

TEST(FindFreeSpace, ARunLongerThanABankIsNeverFound) {
  const Bytes image(kSize1M, 0);
  EXPECT_EQ(FindFreeSpace(image, kBankSize), 524800);
  EXPECT_EQ(FindFreeSpace(image, kBankSize + 1), 0);
}

// ---- Growth ---------------------------------------------------------------

TEST(ExpandRom, GrowsOnlyTheFirstThreeSizesByOneStep) {
  struct Case {
    std::size_t size;
    std::size_t grown;
  };
  const Case cases[] = {
      {kSize512K, kSize1M}, {kSize1M, kSize2M}, {kSize2M, kSize3M}, {kSize3M, kSize3M},
      {kSize512K + 1, kSize512K + 1}, {kSize1M - 512, kSize1M - 512}, {1000, 1000}, {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes image = romtest::Pattern(c.size, 1);
    const Bytes before = image;
    EXPECT_EQ(ExpandRom(image), c.grown != c.size);
    ASSERT_EQ(image.size(), c.grown);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image.begin()));
    EXPECT_TRUE(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(c.size), image.end(),
                            [](std::uint8_t b) { return b == 0; }));
  }
}

// ---- The image file -------------------------------------------------------

class ImageFile : public ::testing::Test {
 protected:
  romtest::TempFolder folder_;
  const std::string image_ = folder_.Path("game.smc");
  const Bytes old_ = romtest::Pattern(70000, 3);
  const Bytes new_ = romtest::Pattern(90000, 5);

  void SetUp() override { romtest::WriteBytes(image_, old_); }
};

void ExpectCannotOpen(const std::function<void()>& step, const std::string& name) {
  try {
    step();
    ADD_FAILURE() << "no error for " << name;
  } catch (const RomError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file " + name);
  }
}

TEST_F(ImageFile, IsReadWhole) {
  EXPECT_EQ(ReadImageFile(image_), old_);
  EXPECT_EQ(ReadImageFileForSaving(image_), old_);
}

TEST_F(ImageFile, ThatCannotBeOpenedIsNamedAndNeverCreated) {
  const std::string names[] = {folder_.Path("missing.smc"), folder_.Root(),
                               folder_.Path("missing/inside.smc")};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ExpectCannotOpen([&] { ReadImageFile(name); }, name);
    ExpectCannotOpen([&] { ReadImageFileForSaving(name); }, name);
    ExpectCannotOpen([&] { ReplaceImageFile(name, new_); }, name);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("missing.smc")));
  EXPECT_EQ(folder_.Entries(), 1u);
}

TEST_F(ImageFile, ThatIsReadOnlyCanBeLoadedButNotSaved) {
  std::filesystem::permissions(image_, std::filesystem::perms(0444));
  const auto load = romtest::RunInChild(romtest::DropRoot, [&] { ReadImageFile(image_); });
  ASSERT_TRUE(load.ran);
  EXPECT_FALSE(load.threw) << load.message;

  for (const auto& save : {std::function<void()>([&] { ReadImageFileForSaving(image_); }),
                           std::function<void()>([&] { ReplaceImageFile(image_, new_); })}) {
    const auto outcome = romtest::RunInChild(romtest::DropRoot, save);
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.message, "Cannot open file " + image_);
  }
  EXPECT_EQ(ReadImageFile(image_), old_);
  EXPECT_EQ(folder_.Entries(), 1u);
}

TEST_F(ImageFile, IsReplacedWithItsPermissionsKept) {
  std::filesystem::permissions(image_, std::filesystem::perms(0640));
  ReplaceImageFile(image_, new_);
  EXPECT_EQ(ReadImageFile(image_), new_);
  EXPECT_EQ(romtest::Mode(image_), 0640u);
  EXPECT_EQ(folder_.Entries(), 1u);
}

TEST_F(ImageFile, BehindASymbolicLinkIsReplacedAndTheLinkStays) {
  std::filesystem::create_directory(folder_.Path("roms"));
  const std::string target = folder_.Path("roms/real.smc");
  romtest::WriteBytes(target, old_);
  std::filesystem::permissions(target, std::filesystem::perms(0604));
  const std::string link = folder_.Path("link.smc");
  std::filesystem::create_symlink("roms/real.smc", link);

  ReplaceImageFile(link, new_);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadImageFile(target), new_);
  EXPECT_EQ(romtest::Mode(target), 0604u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path("roms")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ImageFile, InAReadOnlyFolderIsLeftAsItWas) {
  std::filesystem::permissions(image_, std::filesystem::perms(0666));
  std::filesystem::permissions(folder_.Root(), std::filesystem::perms(0555));
  const auto outcome = romtest::RunInChild(romtest::DropRoot, [&] { ReplaceImageFile(image_, new_); });
  std::filesystem::permissions(folder_.Root(), std::filesystem::perms(0777));
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.message, "Cannot write file " + image_ + ": Permission denied");
  EXPECT_EQ(ReadImageFile(image_), old_);
  EXPECT_EQ(folder_.Entries(), 1u);
}

TEST_F(ImageFile, ThatCannotBeWrittenToTheEndIsLeftAsItWas) {
  const auto outcome = romtest::RunInChild([] { return romtest::LimitFileSize(4096); },
                                           [&] { ReplaceImageFile(image_, new_); });
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.message, "Cannot write file " + image_ + ": File too large");
  EXPECT_EQ(ReadImageFile(image_), old_);
  EXPECT_EQ(folder_.Entries(), 1u);
}

}  // namespace
}  // namespace rom
