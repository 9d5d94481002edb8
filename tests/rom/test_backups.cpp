// Backups of an image before a run's first save into it: the file as it
// was, private, kept in the image's own folder, the oldest removed beyond
// the number kept, none when that number is 0, and a backup that cannot be
// made never stands in the save's way.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "rom/backups.h"
#include "rom/freespace.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/newbackup.h"
#include "rom/replacement.h"
#include "rom/save.h"
#include "romtest.h"
#include "testsupport/imagebuilder.h"

namespace rom {
namespace {

using testsupport::ReadFile;

const Bytes& Image() {
  static const Bytes image = testsupport::BuildImage(testsupport::SamplePlan(kSize1M));
  return image;
}

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status;
}

Bytes Pattern(int n) { return romtest::Pattern(1000 + static_cast<std::size_t>(n), static_cast<std::uint8_t>(n)); }

// The map with every low byte changed by `step`.
std::vector<Bytes> MapChangedBy(int step) {
  testsupport::ImagePlan plan = testsupport::SamplePlan(kSize1M);
  for (std::uint8_t& byte : plan.mapLow) byte = static_cast<std::uint8_t>(byte + step);
  return {plan.mapLow, plan.mapHigh};
}

class Backups : public ::testing::Test {
 protected:
  std::string Save(SaveContext& context, int step) {
    if (const auto question = SaveTables(image_, MapLayout(), MapChangedBy(step), context)) return question->text;
    return {};
  }
  std::string Target() const { return ResolvedImagePath(image_); }
  BackupPlan Plan(int keep) const {
    BackupPlan plan;
    plan.folder = backups_;
    plan.keep = keep;
    return plan;
  }
  // Every name in the image's folder of backups, the hidden ones too.
  std::vector<std::string> FolderHolds() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(BackupFolderOf(backups_, Target())))
      names.push_back(entry.path().string());
    return names;
  }

  testsupport::ScratchFolder folder_;
  const std::string image_ = folder_.Path("game.smc");
  const std::string backups_ = folder_.Path("data/vanto/backups");
};

// The first save of a run backs the file up as it was; later saves in that
// run do not; the next run's first save backs up what the last one saved.
TEST_F(Backups, OneBeforeTheFirstSaveOfEachRun) {
  testsupport::WriteFile(image_, Image());
  SaveContext run;
  run.backups = Plan(kDefaultBackupsKept);
  ASSERT_EQ(Save(run, 1), "");
  const std::string first = run.lastBackup.made;
  EXPECT_EQ(run.lastBackup.problem, "");
  ASSERT_EQ(ListBackups(backups_, Target()).size(), 1u);
  EXPECT_EQ(ListBackups(backups_, Target())[0].path, first);
  EXPECT_EQ(ReadFile(first), Image());
  EXPECT_EQ(romtest::Mode(first), 0600u);
  EXPECT_EQ(romtest::Mode(BackupFolderOf(backups_, Target())), 0700u);
  EXPECT_EQ(romtest::Mode(backups_), 0700u);

  const Bytes afterFirstRun = ReadFile(image_);
  ASSERT_EQ(Save(run, 2), "");
  EXPECT_EQ(run.lastBackup.made, "");
  EXPECT_EQ(ListBackups(backups_, Target()).size(), 1u);

  const Bytes savedLast = ReadFile(image_);
  ASSERT_NE(savedLast, afterFirstRun);
  SaveContext nextRun;
  nextRun.backups = Plan(kDefaultBackupsKept);
  ASSERT_EQ(Save(nextRun, 3), "");
  const std::vector<Backup> backups = ListBackups(backups_, Target());
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(backups[0].path, nextRun.lastBackup.made);
  EXPECT_EQ(ReadFile(backups[0].path), savedLast);
  EXPECT_EQ(backups[0].size, static_cast<std::int64_t>(savedLast.size()));
}

// A file without a copier header is backed up as it is, without one; an
// image reached through a link is backed up under the file's own path.
TEST_F(Backups, HoldTheFileAsItIs) {
  const Bytes withoutHeader(Image().begin() + kHeaderSize, Image().end());
  testsupport::WriteFile(image_, withoutHeader);
  const std::string link = folder_.Path("link.sfc");
  std::filesystem::create_symlink(image_, link);
  SaveContext run;
  run.backups = Plan(1);
  ASSERT_FALSE(SaveTables(link, MapLayout(), MapChangedBy(1), run).has_value());
  EXPECT_EQ(ReadFile(run.lastBackup.made), withoutHeader);
  EXPECT_EQ(ListBackups(backups_, Target()).size(), 1u);
  EXPECT_EQ(run.lastBackup.made.substr(run.lastBackup.made.size() - 4), ".smc");
}

// The backup is the image's old file itself: the save gave the image's
// name a new file, and the old one, the backup's alone now, is private. As
// users save, without root's rights.
TEST_F(Backups, AreTheOldFileItselfOnItsFileSystem) {
  testsupport::WriteFile(image_, Image());
  if (::geteuid() == 0) ASSERT_EQ(::chown(image_.c_str(), 65534, 65534), 0);
  const struct stat old = StatusOf(image_);
  const auto outcome = testsupport::RunInChild(testsupport::DropRoot, [&] {
    SaveContext run;
    run.backups = Plan(kDefaultBackupsKept);
    if (Save(run, 1) != "") throw RomError("the save asked");
    throw RomError(run.lastBackup.made + run.lastBackup.problem);
  });
  ASSERT_TRUE(outcome.threw);
  const std::string made = outcome.message;
  EXPECT_EQ(FolderHolds(), std::vector<std::string>{made});
  const struct stat backup = StatusOf(made);
  EXPECT_EQ(backup.st_dev, old.st_dev);
  EXPECT_EQ(backup.st_ino, old.st_ino);
  EXPECT_EQ(backup.st_nlink, 1u);
  EXPECT_EQ(backup.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(made), Image());
  EXPECT_NE(StatusOf(image_).st_ino, old.st_ino);
  EXPECT_EQ(romtest::LoadedTables(image_, MapLayout()), MapChangedBy(1));
}

// Where the old file cannot be the backup, it is copied: a file of its own
// holding the image as it was, private, and nothing else left in the
// folder.
TEST_F(Backups, AreCopiesWhereTheOldFileCannotBeTheBackup) {
  const std::string decoy = folder_.Path("decoy.smc");
  const std::string other = folder_.Path("other.smc");
  const auto refusing = [](int error) -> ImageLinker {
    return [error](int, const std::string&, int, const std::string&) { return error; };
  };
  struct Case {
    const char* what;
    ImageLinker link;
    bool secondName = false;
  };
  const Case cases[] = {
      {"with the backups on another file system", refusing(EXDEV)},
      {"where links are protected or unknown", refusing(EPERM)},
      {"when the image's name leads to another file by the time it is linked",
       [&](int, const std::string&, int folder, const std::string& name) {
         return ::linkat(AT_FDCWD, decoy.c_str(), folder, name.c_str(), 0) == 0 ? 0 : errno;
       }},
      {"of a file with a second name, which keeps the old file", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::WriteFile(image_, Image());
    testsupport::WriteFile(decoy, Pattern(1));
    if (c.secondName) std::filesystem::create_hard_link(image_, other);
    const struct stat old = StatusOf(image_);
    SaveContext run;
    run.backups = Plan(kDefaultBackupsKept);
    run.backups.link = c.link;
    run.splitNames = c.secondName;  // the user agreed
    ASSERT_EQ(Save(run, 1), "");
    const std::string made = run.lastBackup.made;
    EXPECT_EQ(FolderHolds(), std::vector<std::string>{made});
    EXPECT_EQ(ReadFile(made), Image());
    EXPECT_NE(StatusOf(made).st_ino, old.st_ino);
    EXPECT_EQ(romtest::Mode(made), 0600u);
    EXPECT_EQ(StatusOf(decoy).st_nlink, 1u);
    EXPECT_EQ(romtest::LoadedTables(image_, MapLayout()), MapChangedBy(1));
    if (c.secondName) {
      EXPECT_EQ(StatusOf(other).st_ino, old.st_ino);
      EXPECT_EQ(ReadFile(other), Image());
      std::filesystem::remove(other);
    }
    std::filesystem::remove_all(folder_.Path("data"));
  }
}

// A save that fails after the old file was linked (here another program
// takes the name its new file needs for the rename) makes no backup and
// leaves no link behind; the run's next save tries again.
TEST_F(Backups, NoneOfASaveThatFails) {
  testsupport::WriteFile(image_, Image());
  const std::string squatter = folder_.Path(TemporaryNameFor("game.smc", 255));
  SaveContext run;
  run.backups = Plan(kDefaultBackupsKept);
  int linked = -1;
  run.backups.link = [&](int fd, const std::string& target, int folder, const std::string& name) {
    testsupport::WriteFile(squatter, {1});
    return linked = LinkImageFile(fd, target, folder, name);
  };
  EXPECT_NE(romtest::ErrorOf([&] { Save(run, 1); }).find("Cannot save " + image_), std::string::npos);
  EXPECT_EQ(linked, 0);
  EXPECT_EQ(run.lastBackup.made, "");
  EXPECT_EQ(FolderHolds(), std::vector<std::string>{});
  EXPECT_EQ(StatusOf(image_).st_nlink, 1u);
  EXPECT_EQ(ReadFile(image_), Image());

  std::filesystem::remove(squatter);
  run.backups.link = {};
  ASSERT_EQ(Save(run, 2), "");
  EXPECT_EQ(ReadFile(run.lastBackup.made), Image());
}

TEST_F(Backups, NoneWhenTurnedOff) {
  testsupport::WriteFile(image_, Image());
  SaveContext run;
  run.backups = Plan(0);
  ASSERT_EQ(Save(run, 1), "");
  EXPECT_EQ(run.lastBackup.made, "");
  EXPECT_FALSE(std::filesystem::exists(backups_));
}

// The newest `keep` stay; what else the user put in the folder stays too.
// The new backup is kept even when a clock set back makes it look oldest.
TEST_F(Backups, RotateOnlyTheirOwnFiles) {
  const std::string target = folder_.Path("game.smc");
  const std::int64_t start = 1714601197123;  // 2024-05-01T22:06:37.123Z
  std::vector<std::string> made;
  for (int n = 0; n < 5; ++n) made.push_back(MakeBackup(backups_, target, Pattern(n), 3, start + 1000 * n));
  const std::string theirs = BackupFolderOf(backups_, target) + "/notes.txt";
  testsupport::WriteFile(theirs, {1, 2, 3});

  const std::vector<Backup> kept = ListBackups(backups_, target);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].path, made[4]);
  EXPECT_EQ(kept[2].path, made[2]);
  EXPECT_EQ(kept[0].madeAt, start + 4000);
  EXPECT_EQ(ReadFile(made[3]), Pattern(3));
  EXPECT_EQ(made[0], BackupFolderOf(backups_, target) + "/2024-05-01T22-06-37.123Z.smc");

  const std::string setBack = MakeBackup(backups_, target, Pattern(9), 3, start - 60000);
  const std::vector<Backup> after = ListBackups(backups_, target);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].path, made[4]);
  EXPECT_EQ(after[1].path, made[3]);
  EXPECT_EQ(after[2].path, setBack);
  EXPECT_TRUE(std::filesystem::exists(theirs));
}

TEST_F(Backups, TwoInOneMillisecondKeepApart) {
  const std::string target = folder_.Path("game.smc");
  const std::string first = MakeBackup(backups_, target, Pattern(1), 5, 1000);
  const std::string second = MakeBackup(backups_, target, Pattern(2), 5, 1000);
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadFile(first), Pattern(1));
  EXPECT_EQ(ReadFile(second), Pattern(2));
  EXPECT_EQ(ListBackups(backups_, target)[0].path, second);
}

// Images of one name in different folders have folders of their own.
TEST_F(Backups, KeepImagesOfOneNameApart) {
  EXPECT_NE(BackupFolderOf(backups_, "/a/game.smc"), BackupFolderOf(backups_, "/b/game.smc"));
  EXPECT_EQ(BackupFolderOf(backups_, "/a/game.smc").rfind(backups_ + "/game.smc-", 0), 0u);
}

// The save goes on, and says why there is no backup; a later save of the
// run tries again.
TEST_F(Backups, ThatFailLeaveTheSaveAlone) {
  testsupport::WriteFile(image_, Image());
  std::filesystem::create_directories(folder_.Path("data/vanto"));
  testsupport::WriteFile(backups_, {0});  // a file where the folder belongs
  SaveContext run;
  run.backups = Plan(kDefaultBackupsKept);
  ASSERT_EQ(Save(run, 1), "");
  EXPECT_EQ(run.lastBackup.made, "");
  EXPECT_NE(run.lastBackup.problem.find("Cannot back up " + Target()), std::string::npos) << run.lastBackup.problem;
  EXPECT_EQ(romtest::LoadedTables(image_, MapLayout()), MapChangedBy(1));

  std::filesystem::remove(backups_);
  ASSERT_EQ(Save(run, 2), "");
  EXPECT_NE(run.lastBackup.made, "");
}

// Permission checks do not apply to root: the save runs in a child that
// gives up root's rights, with a folder of the backups it may not write.
TEST_F(Backups, InAReadOnlyFolderLeaveTheSaveAlone) {
  struct Case {
    const char* what;
    std::string readOnly;
    std::string problem;
  };
  const Case cases[] = {
      {"the backups folder", backups_, "cannot make the folder " + BackupFolderOf(backups_, Target())},
      {"the image's folder", BackupFolderOf(backups_, Target()), "is read-only for you, and backups are written there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::WriteFile(image_, Image());
    ASSERT_EQ(::chown(image_.c_str(), 65534, 65534), 0);
    std::filesystem::create_directories(c.readOnly);
    std::filesystem::permissions(c.readOnly, std::filesystem::perms(0555));
    const auto outcome = testsupport::RunInChild(testsupport::DropRoot, [&] {
      SaveContext run;
      run.backups = Plan(kDefaultBackupsKept);
      if (Save(run, 1) != "") throw RomError("the save asked");
      throw RomError(run.lastBackup.problem);
    });
    ASSERT_TRUE(outcome.ran);
    EXPECT_NE(outcome.message.find(c.problem), std::string::npos) << outcome.message;
    EXPECT_EQ(romtest::LoadedTables(image_, MapLayout()), MapChangedBy(1));
    std::filesystem::remove_all(folder_.Path("data"));
  }
}

}  // namespace
}  // namespace rom
