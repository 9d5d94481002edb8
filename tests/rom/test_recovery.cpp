// Recovery files: what they hold survives the trip to disk and back, a
// damaged one is refused, and the slots keep the files of running editors
// apart from those that ended without saving or discarding.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rom/recovery.h"
#include "rom/recoveryslot.h"
#include "romtest.h"

namespace rom {
namespace {

Recovery Sample(const std::string& image = "/images/game.smc", std::int64_t writtenAt = 1714601197123) {
  return Recovery{"mapworks",
                  image,
                  writtenAt,
                  {romtest::Pattern(8192, 1), romtest::Pattern(8192, 2)},
                  {romtest::Pattern(8192, 3), romtest::Pattern(8192, 4)}};
}

TEST(RecoveryFile, HoldsWhatWasWritten) {
  const Recovery recovery = Sample();
  EXPECT_EQ(DecodeRecovery(EncodeRecovery(recovery)), recovery);
}

TEST(RecoveryFile, RefusesADamagedOne) {
  const Bytes whole = EncodeRecovery(Sample());
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes flipped = whole;
  flipped[whole.size() / 2] ^= 0x10;
  Bytes hugeField = whole;
  hugeField[17 + 7] = 0x7F;  // the program name's length, its top byte
  Bytes longer = whole;
  longer.push_back(0);
  const Case cases[] = {
      {"empty", {}},
      {"cut short", Bytes(whole.begin(), whole.end() - 9)},
      {"one byte changed", flipped},
      {"a length past the end", hugeField},
      {"bytes after the end", longer},
      {"another file", romtest::Pattern(64, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(DecodeRecovery(c.bytes), RomError);
  }
}

class RecoverySlots : public ::testing::Test {
 protected:
  testsupport::ScratchFolder temp_;
  const std::string folder_ = temp_.Path("state/vanto/recovery");
  const std::string image_ = "/images/game.smc";
};

// A running editor's file is never offered or taken; once it ends without
// removing it, the file is left for the next load.
TEST_F(RecoverySlots, KeepRunningEditorsApart) {
  RecoverySlot first = RecoverySlot::TakeFree(folder_, "mapworks", image_);
  first.Write(Sample(image_, 1));
  EXPECT_EQ(romtest::Mode(first.Path()), 0600u);
  EXPECT_EQ(romtest::Mode(folder_), 0700u);
  EXPECT_TRUE(TakeLeftRecoveries(folder_, "mapworks", image_).empty());

  std::optional<RecoverySlot> second = RecoverySlot::TakeFree(folder_, "mapworks", image_);
  EXPECT_NE(second->Path(), first.Path());
  second->Write(Sample(image_, 2));
  const RecoverySlot otherEditor = RecoverySlot::TakeFree(folder_, "blockworks", image_);
  otherEditor.Write(Sample(image_, 3));
  second.reset();  // ended without removing its file: a crash

  std::vector<LeftRecovery> left = TakeLeftRecoveries(folder_, "mapworks", image_);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].recovery, Sample(image_, 2));
  EXPECT_TRUE(TakeLeftRecoveries(folder_, "mapworks", "/images/other.smc").empty());
  // Taken by this caller now: no other load offers it meanwhile.
  EXPECT_TRUE(TakeLeftRecoveries(folder_, "mapworks", image_).empty());

  const std::string path = left[0].slot.Path();
  left[0].slot.Remove();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(TakeLeftRecoveries(folder_, "mapworks", image_).empty());
  first.Remove();
  // What stays is the block editor's file and lock.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 2);
}

// A file left behind is not written over by a new editor, and the newest
// of several is offered first.
TEST_F(RecoverySlots, LeaveLeftFilesToTheirQuestion) {
  for (const std::int64_t writtenAt : {10, 30, 20}) {
    RecoverySlot::TakeFree(folder_, "mapworks", image_).Write(Sample(image_, writtenAt));
  }
  const RecoverySlot fresh = RecoverySlot::TakeFree(folder_, "mapworks", image_);
  EXPECT_FALSE(std::filesystem::exists(fresh.Path()));
  const std::vector<LeftRecovery> left = TakeLeftRecoveries(folder_, "mapworks", image_);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].recovery.writtenAt, 30);
  EXPECT_EQ(left[2].recovery.writtenAt, 10);
}

// A damaged file is no recovery, and stays for the user to look at.
TEST_F(RecoverySlots, LeaveDamagedFilesAlone) {
  const std::string path = RecoverySlot::TakeFree(folder_, "mapworks", image_).Path();
  testsupport::WriteFile(path, romtest::Pattern(100, 1));
  EXPECT_TRUE(TakeLeftRecoveries(folder_, "mapworks", image_).empty());
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace rom
