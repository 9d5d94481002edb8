/*
 * Exercises the path of an image from its file into memory and back, along with the address
 * arithmetic, the pointer fields, the search for free space and the growth that work on the image
 * in memory. An image in memory carries 512 bytes ahead of bank 0 whether or not its file does, so
 * offsets here count from those bytes. A save opens the existing file, takes a new image and then
 * replaces the file, and most of the file tests check both the message and that the folder holds
 * nothing but the image afterwards. Cases that need another user, a resource limit or failing
 * system calls run in a child process, so the test process keeps its own rights and limits.
 */
#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/freespace.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/pointerfields.h"
#include "rom/replacement.h"
#include "rom/save.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "romtest.h"

namespace rom {
namespace {

using romtest::ErrorOf;
using testsupport::ReadFile;

using ::testing::HasSubstr;

// ---- Addresses ----------------------------------------------------------

TEST(RomAddress, KnownAddressesAndOffsetsCorrespond) {
  struct Case {
    std::uint32_t address;
    std::int64_t offset;
  };
  // An offset is 512 + 32768 * bank + (low 16 bits - 0x8000). For 0x04DC79 that is 512 + 131072 +
  // 23673 = 155257. The 512 bytes before bank 0 get the addresses from 0x007E00, which is why
  // offset 0 has an address too.
  const Case cases[] = {
      {0x007E00, 0},      {0x007E64, 100},     {0x008000, 512},     {0x00FFFF, 33279},   {0x018000, 33280},
      {0x04DC79, 155257}, {0x04DC72, 155250},  {0x04E4B0, 157360},  {0x108000, 524800},  {0x10FFFF, 557567},
      {0x118000, 557568}, {0x1FFFFF, 1049087}, {0x5FFFFF, 3146239}, {0x808000, 4194816}, {0xFFFFFF, 8389119},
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
    // Each bank takes 32768 bytes of the image and shows them at 0x8000 to 0xFFFF. Bank 255
    // therefore ends at offset 8389119, which makes an image of 8,389,120 bytes the largest that
    // can be addressed.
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
  // The formula does not reject a low word below 0x8000. 0x100000 gives 512 + 16 * 32768 - 32768 =
  // 492032, the first byte of bank 0x0F, and 0x000000 gives 512 - 32768 = -32256. Callers can thus
  // receive a negative offset, and such addresses do not survive a round trip.
  EXPECT_EQ(RomOffset(0x100000), 492032);
  EXPECT_EQ(BankOf(RomOffset(0x100000)), 0x0F);
  EXPECT_EQ(RomOffset(0x000000), -32256);
}

// ---- Pointer fields -------------------------------------------------------

TEST(PointerFields, AreWrittenAsBankByteAndLittleEndianAddress) {
  Bytes image(kSize512K, 0);
  // Offset 524800 is the start of bank 0x10, so 0x1234 bytes further on is address 0x9234 there:
  // bank byte 0x10, then 0x34 and 0x92. Bank and address are separate fields of the image.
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
  // Writing has to meet the same bounds check as reading, or it would store the second address
  // byte past the end of the vector.
  Bytes writable(image);
  EXPECT_THROW(WritePointer(writable, MapLowPointer, 524800), RomError);
}

// ---- Free space -----------------------------------------------------------

constexpr std::int64_t kBank16End = 557568;  // first byte of bank $11

// One search: an image of the given size, the run length wanted, extents that count as taken
// whatever their bytes are, and the offset expected. An expected 0 stands for no space found,
// which cannot be mistaken for a result because the search never answers below 524800.
struct FreeSpaceCase {
  const char* what;
  std::int32_t size;
  std::vector<Extent> zeros;  // on a background of non-zero bytes
  std::size_t length;
  std::vector<Extent> occupied;
  std::int64_t expected;
};

// The background is non-zero, so only the listed runs can be free. The occupied extents are not
// written into the image; they reach the search as a separate argument. The zero runs must lie
// inside the image, since nothing here clips them.
Bytes FreeSpaceImage(const FreeSpaceCase& c) {
  Bytes image(static_cast<std::size_t>(c.size), 0xEA);
  for (const Extent& zero : c.zeros) {
    std::fill_n(image.begin() + zero.offset, zero.length, 0);
  }
  return image;
}

TEST(FindFreeSpace, FollowsTheBankRules) {
  const std::int64_t end1M = kSize1M;
  // A run has to fit inside one bank. The case of 250 zeros starting 50 bytes before the bank end
  // leaves 50 and 200, so 100 bytes go to the start of the next bank; with 110 zeros the parts are
  // 50 and 60 and neither will do. Likewise an occupied byte at 524860 splits 150 zeros into 60
  // and 89, both short of 100.
  const FreeSpaceCase cases[] = {
      {"a 512 KiB image has no free space", kSize512K, {{0, kSize512K}}, 1, {}, 0},
      {"an empty upper half starts at $10:8000", kSize1M, {{0, kSize1M}}, 100, {}, 524800},
      {"zeros before $10:8000 never count", kSize1M, {{524700, 150}}, 60, {}, 0},
      {"...but those after it do", kSize1M, {{524700, 150}}, 50, {}, 524800},
      {"a run across a bank end restarts at the next bank", kSize1M, {{kBank16End - 50, 250}}, 100, {}, kBank16End},
      {"the restart needs a whole run in the next bank", kSize1M, {{kBank16End - 50, 110}}, 100, {}, 0},
      {"exactly L zeros ending on a bank's last byte", kSize1M, {{kBank16End - 100, 100}}, 100, {}, kBank16End - 100},
      {"the first qualifying run wins", kSize1M, {{530000, 200}, {540000, 1000}}, 150, {}, 530000},
      {"a shorter run is passed over", kSize1M, {{530000, 200}, {540000, 1000}}, 300, {}, 540000},
      {"fewer than L zeros at the end of the image", kSize1M, {{end1M - 99, 99}}, 100, {}, 0},
      {"L zeros ending at the end of the image", kSize1M, {{end1M - 100, 100}}, 100, {}, end1M - 100},
      {"occupied bytes are not free", kSize1M, {{0, kSize1M}}, 100, {{524800, 10}}, 524810},
      {"one occupied byte splits a run", kSize1M, {{524800, 150}}, 100, {{524860, 1}}, 0},
      {"occupied extents outside the image are harmless",
       kSize1M,
       {{0, kSize1M}},
       100,
       {{-50, 40}, {end1M, 500}},
       524800},
  };
  for (const FreeSpaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindFreeSpace(FreeSpaceImage(c), c.length, c.occupied), c.expected);
  }
}

TEST(FindFreeSpace, ARunLongerThanABankIsNeverFound) {
  const Bytes image(kSize1M, 0);
  // The whole image is zero, so only the bank rule limits the search: a full bank fits at the
  // start of bank 0x10, and one byte more would have to cross a bank end.
  EXPECT_EQ(FindFreeSpace(image, kBankSize), 524800);
  EXPECT_EQ(FindFreeSpace(image, kBankSize + 1), 0);
}

// ---- Growth ---------------------------------------------------------------

TEST(ExpandRom, GrowsOnlyTheFirstThreeSizesByOneStep) {
  struct Case {
    std::size_t size;
    std::size_t grown;
  };
  // Growth goes by exact size. An image one byte over a known size, or 512 bytes under one, stays
  // as it is, and so does one that already has the last size.
  const Case cases[] = {
      {kSize512K, kSize1M},
      {kSize1M, kSize2M},
      {kSize2M, kSize3M},
      {kSize3M, kSize3M},
      {kSize512K + 1, kSize512K + 1},
      {kSize1M - 512, kSize1M - 512},
      {1000, 1000},
      {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes image = romtest::Pattern(c.size, 1);
    const Bytes before = image;
    // The return value tells whether the image grew. The old bytes must stay at their offsets and
    // the added ones be zero, because zeros are what the free space search looks for. When nothing
    // grew, the range of added bytes is empty and that check passes trivially.
    EXPECT_EQ(ExpandRom(image), c.grown != c.size);
    ASSERT_EQ(image.size(), c.grown);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image.begin()));
    EXPECT_TRUE(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(c.size), image.end(),
                            [](std::uint8_t b) { return b == 0; }));
  }
}

// ---- The image file -------------------------------------------------------

// The save path's file layer on its own: the file's image replaced whole.
void Replace(const std::string& path, const Bytes& image) {
  // Constructing the object already reads the old file and refuses one that cannot be saved. The
  // file on disk changes only at Replace(), so the new image has to be assigned in between.
  ImageFileForSaving file(path);
  file.Image() = image;
  file.Replace();
}

// The folder is declared before the path because members are initialised in that order and the
// path is built from the folder. Neither 70000 nor 90000 is a multiple of 32768, so these files
// count as having a header and their bytes equal the image in memory.
class ImageFile : public ::testing::Test {
 protected:
  testsupport::ScratchFolder folder_;
  const std::string image_ = folder_.Path("game.smc");
  const Bytes old_ = romtest::Pattern(70000, 3);
  const Bytes new_ = romtest::Pattern(90000, 5);

  void SetUp() override { testsupport::WriteFile(image_, old_); }
};

TEST_F(ImageFile, IsReadWhole) {
  EXPECT_EQ(ReadImageFile(image_), old_);
  EXPECT_EQ(ImageFileForSaving(image_).Image(), old_);
}

TEST_F(ImageFile, ThatCannotBeOpenedIsRefusedByNameAndReasonAndNeverCreated) {
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {folder_.Path("missing.smc"), "No such file or directory"},
      {folder_.Root(), "is a folder"},
      {folder_.Path("missing/inside.smc"), "No such file or directory"},
      {image_ + "/inside.smc", "Not a directory"},
      {"/dev/null", "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ErrorOf([&] { ReadImageFile(c.path); }), "Cannot open " + c.path + ": " + c.reason);
    // The refusal must come from the constructor, before any image is handed over. The count after
    // the loop shows that neither opening for reading nor opening for saving created one of the
    // missing files.
    EXPECT_EQ(ErrorOf([&] { ImageFileForSaving file(c.path); }), "Cannot save " + c.path + ": " + c.reason);
  }
  EXPECT_EQ(folder_.ItemCount(), 1u);
}

TEST_F(ImageFile, ThatIsReadOnlyCanBeLoadedButNotSaved) {
  std::filesystem::permissions(image_, std::filesystem::perms(0444));
  // Root passes over permission bits, so the child gives up root first. Whether the child could be
  // set up at all is asserted separately from what the step did, as a failed setup would otherwise
  // look like a result.
  const auto load = testsupport::RunInChild(testsupport::DropRoot, [&] { ReadImageFile(image_); });
  ASSERT_TRUE(load.ran);
  EXPECT_FALSE(load.threw) << load.message;

  // Renaming a new file over an old one asks for write permission on the folder only, so the
  // file's own read-only mode has to be honoured by the save itself.
  const auto save = testsupport::RunInChild(testsupport::DropRoot, [&] { Replace(image_, new_); });
  ASSERT_TRUE(save.ran);
  EXPECT_EQ(save.message, "Cannot save " + image_ + ": Permission denied");
  EXPECT_EQ(ReadFile(image_), old_);
  EXPECT_EQ(folder_.ItemCount(), 1u);
}

// The saved image is a new file under the old name, so the mode has to be carried over explicitly
// rather than left to the creation defaults.
TEST_F(ImageFile, IsReplacedWithItsPermissionsKept) {
  std::filesystem::permissions(image_, std::filesystem::perms(0640));
  Replace(image_, new_);
  EXPECT_EQ(ReadFile(image_), new_);
  EXPECT_EQ(romtest::Mode(image_), 0640u);
  EXPECT_EQ(folder_.ItemCount(), 1u);
}

TEST_F(ImageFile, BehindASymbolicLinkIsReplacedAndTheLinkStays) {
  std::filesystem::create_directory(folder_.Path("roms"));
  const std::string target = folder_.Path("roms/real.smc");
  testsupport::WriteFile(target, old_);
  std::filesystem::permissions(target, std::filesystem::perms(0604));
  const std::string link = folder_.Path("link.smc");
  // The link's target is relative, and it resolves against the folder of the link, not the working
  // directory. Renaming over the link's own path would replace the link with a plain file and
  // leave the real image old.
  std::filesystem::create_symlink("roms/real.smc", link);

  Replace(link, new_);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(target), new_);
  EXPECT_EQ(romtest::Mode(target), 0604u);
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(folder_.Path("roms")), std::filesystem::directory_iterator()),
      1);
}

// The file may be written, its folder may not take the new file: the
// message says the folder is the problem.
TEST_F(ImageFile, InAReadOnlyFolderSaysTheFolderIsTheProblem) {
  std::filesystem::permissions(image_, std::filesystem::perms(0666));
  std::filesystem::permissions(folder_.Root(), std::filesystem::perms(0555));
  const auto outcome = testsupport::RunInChild(testsupport::DropRoot, [&] { Replace(image_, new_); });
  // Restored before the first ASSERT, since a failing ASSERT leaves the test at once and the
  // folder could then not be emptied by a user without root rights.
  std::filesystem::permissions(folder_.Root(), std::filesystem::perms(0777));
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.message, "Cannot save " + image_ + ": the folder " + folder_.Root() +
                                 " is read-only for you, and saving writes the new image beside the old one first");
  EXPECT_EQ(ReadFile(image_), old_);
  EXPECT_EQ(folder_.ItemCount(), 1u);
}

TEST_F(ImageFile, ThatCannotBeWrittenToTheEndIsLeftAsItWas) {
  // The new image has 90000 bytes and the child may write only 4096 to a file, so the write fails
  // midway with EFBIG, whose text ends the message. The old image survives because the bytes go to
  // a separate file first.
  const auto outcome =
      testsupport::RunInChild([] { return testsupport::LimitFileSize(4096); }, [&] { Replace(image_, new_); });
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.message, "Cannot save " + image_ + ": File too large");
  EXPECT_EQ(ReadFile(image_), old_);
  EXPECT_EQ(folder_.ItemCount(), 1u);
}

// ---- Files far larger than an image -----------------------------------------
// Refused before they are read (a sparse file of 64 GiB takes no time),
// and a file that never ends is read no further than one byte past the
// largest image.

struct Oversized {
  std::string name;
  std::int64_t size;  // of a sparse file; 0: `path` as it is
  std::string path;
  std::string reason;
};

// GoogleTest calls this to print a parameter; without it a failure would show the struct as raw
// bytes.
void PrintTo(const Oversized& file, std::ostream* out) { *out << file.name; }

std::vector<Oversized> OversizedFiles() {
  const std::string largest = "larger than the largest image the game can address (8,389,120 bytes)";
  // 4 GiB is chosen because its size is 0 in 32 bits, so a truncated size would slip under the
  // limit. The last file reports a size of 0 and can be caught only by counting the bytes read,
  // hence its message names no size.
  return {
      {"ASparseFileOf64GiB", std::int64_t{64} << 30, "", "the file is 68,719,476,736 bytes, " + largest},
      {"ASparseFileOf4GiB", std::int64_t{4} << 30, "", "the file is 4,294,967,296 bytes, " + largest},
      {"OneByteMoreThanTheLargestImage", kLargestImage + 1, "", "the file is 8,389,121 bytes, " + largest},
      {"AFileThatNeverEnds", 0, "/proc/self/pagemap",
       "the file holds more than the largest image the game can address (8,389,120 bytes)"},
  };
}

using OversizedFile = romtest::CaseInScratchFolder<Oversized>;

TEST_P(OversizedFile, IsRefusedQuicklyWithTheLimitInTheMessage) {
  const Oversized& file = GetParam();
  std::string path = file.path;
  if (file.size > 0) {
    path = folder_.Path("big.smc");
    testsupport::WriteFile(path, {});
    // Growing an empty file this way leaves a hole, so it takes up next to no disk space, while
    // its reported size is the full one.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(file.size));
  }
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { ReadImageFile(path); }), "Cannot open " + path + ": " + file.reason);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  if (file.size > 0) {
    EXPECT_EQ(ErrorOf([&] { ImageFileForSaving saving(path); }), "Cannot save " + path + ": " + file.reason);
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(file.size));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OversizedFile, ::testing::ValuesIn(OversizedFiles()),
                         [](const auto& row) { return row.param.name; });

TEST(LargestImageFile, IsReadWhole) {
  testsupport::ScratchFolder folder;
  const std::string path = folder.Path("largest.smc");
  testsupport::WriteFile(path, {});
  // Exactly at the limit is still allowed. The size is 256 * 32768 + 512, so the file counts as
  // having a header and the image in memory gets no extra bytes.
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(kLargestImage));
  EXPECT_EQ(ReadImageFile(path).size(), static_cast<std::size_t>(kLargestImage));
}

// ---- Two kinds of image file --------------------------------------------------

TEST(CopierHeader, IsRecognisedByTheFilesSize) {
  // A file whose size is a multiple of 32768 has no header; any remainder means it has one. 524288
  // is 16 * 32768 and has none, 524800 leaves 512, and 600000 leaves 10176 and still counts as
  // having one.
  const std::pair<std::int64_t, bool> cases[] = {
      {524800, true}, {524288, false}, {1048576, false}, {3146240, true}, {600000, true}, {32768, false}, {512, true},
  };
  for (const auto& [size, hasHeader] : cases) {
    SCOPED_TRACE(size);
    EXPECT_EQ(HasCopierHeader(size), hasHeader);
    const Bytes file = romtest::Pattern(static_cast<std::size_t>(size), 9);
    Bytes image;
    ImageOfFileBytes(file, image);
    EXPECT_EQ(image.size(), file.size() + (hasHeader ? 0 : 512));
    const ByteView back = FileBytesOf(image, hasHeader);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), file.begin(), file.end()));
  }
}

TEST_F(ImageFile, WithoutAHeaderGetsOneInMemoryAndIsSavedWithoutIt) {
  // 65536 is 2 * 32768, so this file counts as headerless and its first byte lands at offset 512
  // of the image.
  const Bytes headerless = romtest::Pattern(65536, 7);
  testsupport::WriteFile(image_, headerless);
  Bytes image = ReadImageFile(image_);
  ASSERT_EQ(image.size(), 65536u + 512u);
  EXPECT_TRUE(std::all_of(image.begin(), image.begin() + 512, [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(image.begin() + 512, image.end(), headerless.begin()));

  image[1000] ^= 0xFF;
  ImageFileForSaving file(image_);
  // The answer comes from the file on disk when it was opened, not from the image assigned next.
  // It decides whether the first 512 bytes are written: here they are dropped, so the change at
  // image offset 1000 lands at file offset 488.
  EXPECT_FALSE(file.HasHeader());
  file.Image() = image;
  file.Replace();
  EXPECT_EQ(ReadFile(image_), Bytes(image.begin() + 512, image.end()));
}

// ---- What a save keeps of the file ---------------------------------------------

struct OwnershipCase {
  std::string name;
  uid_t saver;
  std::vector<gid_t> groups;  // the first is the saver's own group
  unsigned folderMode;        // the folder belongs to root and the file's group
  std::string refusal;        // words of the message; empty: the save goes through
  int chownFails = 0;         // the error every change of owner meets, if any
};

void PrintTo(const OwnershipCase& c, std::ostream* out) { *out << c.name; }

// game.smc belongs to user 1002 and group 2000, mode 0660, in a folder the
// saver may write to.
constexpr uid_t kOwner = 1002;
constexpr gid_t kSharedGroup = 2000;

std::vector<OwnershipCase> OwnershipCases() {
  // Only root may give a file to another user, and an owner may pass it only to a group they
  // belong to. That refuses the group member, whose new file would be their own, and the owner
  // outside the group. Where every change of owner fails with EPERM, the saver's first group is
  // already the file's, so the new file needs no change; root's new file does need one, and the
  // EIO is reported.
  return {
      {"TheOwnerInTheFilesGroup", kOwner, {kOwner, kSharedGroup}, 0775, ""},
      {"Root", 0, {0}, 0775, ""},
      {"AnotherMemberOfTheGroup", 1003, {1003, kSharedGroup}, 0775, "it belongs to "},
      {"TheOwnerOutsideTheFilesGroup", kOwner, {kOwner}, 0777, "which you are not a member of"},
      // A file system that refuses every change of owner, even to the same
      // one: nothing needs to change here.
      {"TheOwnerWhereOwnersCannotChange", kOwner, {kSharedGroup}, 0775, "", EPERM},
      {"RootWhereChangingTheOwnerFails",
       0,
       {0},
       0775,
       "its owner and group cannot be given to a saved image (Input/output error)",
       EIO},
  };
}

using Ownership = romtest::CaseInScratchFolder<OwnershipCase>;

TEST_P(Ownership, IsKeptOrTheSaveIsRefusedSayingWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users can only be arranged as root";
  const OwnershipCase& c = GetParam();
  const std::string shared = folder_.Path("shared");
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chown(shared.c_str(), 0, kSharedGroup), 0);
  std::filesystem::permissions(shared, std::filesystem::perms(c.folderMode));
  const std::string image = shared + "/game.smc";
  const Bytes old = romtest::Pattern(70000, 3);
  const Bytes fresh = romtest::Pattern(70000, 4);
  testsupport::WriteFile(image, old);
  ASSERT_EQ(::chown(image.c_str(), kOwner, kSharedGroup), 0);
  std::filesystem::permissions(image, std::filesystem::perms(0660));

  const auto outcome = testsupport::RunInChild(
      [&] {
        // Root needs no change of user. The failing calls are set up after the switch of user and
        // inside the child, so the chown calls that arrange the files are not affected.
        return (c.saver == 0 || testsupport::BecomeUser(c.saver, c.groups)) &&
               (c.chownFails == 0 || testsupport::FailSystemCalls({SYS_fchown, SYS_fchownat}, c.chownFails));
      },
      [&] { Replace(image, fresh); });
  ASSERT_TRUE(outcome.ran);
  struct stat after {};
  ASSERT_EQ(::stat(image.c_str(), &after), 0);
  // These hold for both outcomes: a save that goes through must restore them on the new file, and
  // a refused one must leave the old file alone.
  EXPECT_EQ(after.st_uid, kOwner);
  EXPECT_EQ(after.st_gid, kSharedGroup);
  EXPECT_EQ(after.st_mode & 07777, 0660u);
  if (c.refusal.empty()) {
    EXPECT_FALSE(outcome.threw) << outcome.message;
    EXPECT_EQ(ReadFile(image), fresh);
  } else {
    EXPECT_THAT(outcome.message, HasSubstr("Cannot save " + image + ": "));
    EXPECT_THAT(outcome.message, HasSubstr(c.refusal));
    EXPECT_EQ(ReadFile(image), old);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), std::filesystem::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ownership, ::testing::ValuesIn(OwnershipCases()),
                         [](const auto& row) { return row.param.name; });

// A POSIX ACL as the kernel stores it: version 2, then (tag, permissions,
// id) entries in tag order.
std::string AccessAcl(uid_t namedUser) {
  struct Entry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
  };
  // Fills the id of the entries that name nobody; only the named user's entry carries a real id.
  constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
  const Entry entries[] = {
      {0x01, 6, kUndefined}, {0x02, 6, namedUser}, {0x04, 4, kUndefined}, {0x10, 6, kUndefined}, {0x20, 4, kUndefined}};
  std::string value(4, '\0');
  value[0] = 2;
  for (const Entry& e : entries) {
    // The bytes are laid out by hand, low byte first, so the result does not depend on the
    // machine's byte order or on struct padding. User 1005 is 0x03ED and becomes ED 03 00 00. Five
    // entries of 8 bytes after the 4-byte version make 44 bytes.
    const char bytes[8] = {static_cast<char>(e.tag),         static_cast<char>(e.tag >> 8),
                           static_cast<char>(e.permissions), static_cast<char>(e.permissions >> 8),
                           static_cast<char>(e.id),          static_cast<char>(e.id >> 8),
                           static_cast<char>(e.id >> 16),    static_cast<char>(e.id >> 24)};
    value.append(bytes, sizeof bytes);
  }
  return value;
}

// Every extended attribute of a file with its value.
std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::string names(65536, '\0');
  const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
  // The names come back as one block, each ended by a zero byte, so the step is the name's length
  // plus one. If listing fails, the length is negative and the map stays empty; an attribute whose
  // value cannot be read is left out.
  for (std::size_t at = 0; length > 0 && at < static_cast<std::size_t>(length);) {
    const std::string name(names.c_str() + at);
    std::string value(65536, '\0');
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (size >= 0) attributes[name] = value.substr(0, static_cast<std::size_t>(size));
    at += name.size() + 1;
  }
  return attributes;
}

TEST_F(ImageFile, KeepsExactlyTheExtendedAttributesAndAclItHad) {
  const std::string acl = AccessAcl(1005);
  if (::setxattr(image_.c_str(), "user.origin", "our builder", 11, 0) != 0 ||
      ::setxattr(image_.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "this file system keeps no extended attributes or ACLs: " << std::strerror(errno);
  }
  // A default ACL on the folder would give a new file an ACL of its own.
  const std::string folderDefault = AccessAcl(1006);
  // Set after the image was created, so it affects only files made later, which means the one a
  // save creates. The save has to remove what that file inherits, not merely add the old
  // attributes.
  if (::setxattr(folder_.Root().c_str(), "system.posix_acl_default", folderDefault.data(), folderDefault.size(), 0) !=
      0) {
    GTEST_SKIP() << "this file system takes no default ACL: " << std::strerror(errno);
  }
  const auto before = Attributes(image_);
  // Read after the ACL is set, because with an ACL the group bits of the mode show its mask.
  const unsigned mode = romtest::Mode(image_);
  ASSERT_EQ(before.count("user.origin"), 1u);
  ASSERT_EQ(before.count("system.posix_acl_access"), 1u);

  Replace(image_, new_);
  EXPECT_EQ(ReadFile(image_), new_);
  EXPECT_EQ(Attributes(image_), before);
  EXPECT_EQ(romtest::Mode(image_), mode);
}

// Names of 248 to 255 bytes: the new file's temporary name must fit too.
TEST(LongFileNames, AreSavedUpToTheLongestTheFolderTakes) {
  testsupport::ScratchFolder folder;
  for (const std::size_t length : {248u, 250u, 254u, 255u}) {
    SCOPED_TRACE(length);
    // The length includes the four characters of the extension. At 255 bytes there is no room to
    // add anything to the name, so a temporary name made by lengthening it could not be created.
    const std::string name = std::string(length - 4, 'n') + ".smc";
    const std::string path = folder.Path(name);
    testsupport::WriteFile(path, romtest::Pattern(70000, 1));
    Replace(path, romtest::Pattern(70000, 2));
    EXPECT_EQ(ReadFile(path), romtest::Pattern(70000, 2));
    std::filesystem::remove(path);
    EXPECT_EQ(folder.ItemCount(), 0u);
  }
}

TEST(TemporaryNames, FitWheneverTheImagesNameFitsAndDifferByImage) {
  for (const std::size_t nameMax : {255u, 143u, 40u}) {
    for (const std::size_t length : {std::size_t{1}, std::size_t{30}, nameMax - 1, nameMax}) {
      const std::string name(length, 'g');
      const std::string temporary = TemporaryNameFor(name, nameMax);
      EXPECT_LE(temporary.size(), nameMax) << length;
      EXPECT_EQ(temporary[0], '.');
      // The limit is raised with the name so that the longer name still fits when the first one
      // already fills its limit.
      EXPECT_NE(temporary, TemporaryNameFor(name + "x", nameMax + 1));
    }
  }
  // These names share their first 250 characters, so a temporary name cut from the front of the
  // image's name would be the same for both, and saving one image could remove or overwrite the
  // other's new file.
  EXPECT_NE(TemporaryNameFor(std::string(250, 'a') + "1", 255), TemporaryNameFor(std::string(250, 'a') + "2", 255));
}

// A save killed between naming the new file and renaming it leaves that
// name behind; the next save of the image removes it.
TEST_F(ImageFile, ASaveRemovesTheNewFileAKilledSaveLeftBehind) {
  // This works only if the next save arrives at the same name on its own, so the name must not
  // vary from one save to the next.
  const std::string leftOver = folder_.Path(TemporaryNameFor("game.smc", 255));
  testsupport::WriteFile(leftOver, new_);
  ASSERT_EQ(folder_.ItemCount(), 2u);
  Replace(image_, new_);
  EXPECT_EQ(ReadFile(image_), new_);
  EXPECT_EQ(folder_.ItemCount(), 1u);
}

// ---- Running out of memory ----------------------------------------------------

// The process may map hardly more than it already has: reading an image of
// a few megabytes needs more.
bool LimitAddressSpace() {
  // The first figure in statm is the mapped size in pages. The limit adds 1 MiB to it, less than
  // the 3 MiB image needs. If the figure cannot be read, no limit is set and the function returns
  // false.
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  const rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (1u << 20);
  const rlimit limit{bytes, bytes};
  return pages > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// Runs in a fresh process (a heap with no free blocks left over from
// other tests) and reports the refusal on its error output.
[[noreturn]] void ReportUnderMemoryLimit(const testsupport::ScratchFolder& folder, const std::function<void()>& step) {
  // Stays as it is when the limit could not be set or the step succeeded, so the expected message
  // is missing and the test fails. Only RomError is caught: a std::bad_alloc that got out of the
  // step would fail the test too.
  std::string message = "no refusal";
  if (LimitAddressSpace()) {
    try {
      step();
    } catch (const RomError& error) {
      message = error.what();
    }
  }
  // std::_Exit runs no destructors, so the scratch folder would stay behind if it were not removed
  // here. The error code form keeps a failed removal from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(folder.Root(), ignored);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::_Exit(0);
}

TEST(OutOfMemory, IsReportedAsARefusalNeverAsACrash) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // In the threadsafe style the child starts the test program anew and runs this test from the
  // top, so it makes a scratch folder and an image of its own. The expected messages therefore
  // match the path only loosely.
  testsupport::ScratchFolder folder;
  const std::string path = folder.Path("game.smc");
  testsupport::WriteFile(path, romtest::Pattern(kSize3M, 1));
  EXPECT_EXIT(ReportUnderMemoryLimit(folder, [&] { LoadRom(path, MapLayout()); }), ::testing::ExitedWithCode(0),
              "Cannot load .*game.smc: there is not enough memory to load it");
  EXPECT_EXIT(ReportUnderMemoryLimit(folder,
                                     [&] {
                                       romtest::Save(path, MapLayout(), {Bytes(8192), Bytes(8192)});
                                     }),
              ::testing::ExitedWithCode(0), "Cannot save .*game.smc: there is not enough memory to save it");
  EXPECT_EQ(ReadFile(path), romtest::Pattern(kSize3M, 1));
}

}  // namespace
}  // namespace rom
