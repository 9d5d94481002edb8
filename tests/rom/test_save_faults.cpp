// Saving (SaveTables) while the system refuses part of the work: the file
// may not be written, its folder may not take a new file, writes stop
// part-way, the disk fills up. Every time the save says why, and the folder
// holds exactly what it held before: the image byte for byte, no leftovers.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rom/bytes.h"
#include "rom/freespace.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/save.h"
#include "romtest.h"
#include "testsupport/imagebuilder.h"

namespace rom {
namespace {

using testsupport::ReadFile;

namespace fs = std::filesystem;

// A 512 KiB image without free space: every save grows it to 1 MiB, so the
// new file is twice the old one.
const Bytes& Image() {
  static const Bytes image = testsupport::BuildImage(testsupport::SamplePlan(kSize512K));
  return image;
}

std::vector<Bytes> NewMap() {
  testsupport::ImagePlan plan = testsupport::SamplePlan(kSize512K);
  for (std::size_t i = 0; i < kMapEntries; ++i) plan.mapLow[i] = static_cast<std::uint8_t>(plan.mapLow[i] ^ (i % 5));
  return {plan.mapLow, plan.mapHigh};
}

// Everything under a folder: each file's size and a digest of its bytes
// (short enough to print when they differ), and each folder as such.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& root) {
  Snapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      snapshot[name] = "<folder>";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes(std::istreambuf_iterator<char>(in), {});
      snapshot[name] =
          std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
    }
  }
  return snapshot;
}

// ---- Faults the process meets as it is ---------------------------------------

struct Fault {
  std::string name;
  // In the test, before the save: returns the path the save is given.
  std::function<std::string(const testsupport::ScratchFolder&, const std::string& image)> arrange;
  // In the child that saves; false when the fault cannot be arranged.
  std::function<bool()> prepare;
  // What the message says, the saved path in place of %s and its folder in
  // place of %f.
  std::string message;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

bool Nothing() { return true; }

std::vector<Fault> Faults() {
  const auto same = [](const testsupport::ScratchFolder&, const std::string& image) { return image; };
  const auto sizeLimit = [](rlim_t bytes) { return [bytes] { return testsupport::LimitFileSize(bytes); }; };
  return {
      {"AReadOnlyFile",
       [](const testsupport::ScratchFolder&, const std::string& image) {
         fs::permissions(image, fs::perms(0444));
         return image;
       },
       testsupport::DropRoot, "Cannot save %s: Permission denied"},
      {"AReadOnlyFolder",
       [](const testsupport::ScratchFolder& folder, const std::string& image) {
         fs::permissions(image, fs::perms(0666));
         fs::permissions(folder.Root(), fs::perms(0555));
         return image;
       },
       testsupport::DropRoot,
       "Cannot save %s: the folder %f is read-only for you, and saving writes the new image beside the old one first"},
      {"APathThroughARegularFile",
       [](const testsupport::ScratchFolder&, const std::string& image) { return image + "/game.smc"; }, Nothing,
       "Cannot save %s: Not a directory"},
      {"AFolderWhereTheImageWas",
       [](const testsupport::ScratchFolder&, const std::string& image) {
         fs::remove(image);
         fs::create_directory(image);
         return image;
       },
       Nothing, "Cannot save %s: is a folder"},
      {"NoFileMayGrowAtAll", same, sizeLimit(0), "Cannot save %s: File too large"},
      {"WritesStopWithinTheFirstBlock", same, sizeLimit(4096), "Cannot save %s: File too large"},
      {"WritesStopOneByteShortOfTheGrownImage", same, sizeLimit(kSize1M - 1), "Cannot save %s: File too large"},
  };
}

std::string Expand(std::string pattern, const std::string& path) {
  pattern.replace(pattern.find("%s"), 2, path);
  if (const std::size_t folder = pattern.find("%f"); folder != std::string::npos) {
    pattern.replace(folder, 2, path.substr(0, path.rfind('/')));
  }
  return pattern;
}

using SaveFault = romtest::CaseInScratchFolder<Fault>;

TEST_P(SaveFault, IsReportedAndLeavesTheFolderAsItWas) {
  const Fault& fault = GetParam();
  const std::string image = folder_.Path("game.smc");
  testsupport::WriteFile(image, Image());
  const std::string path = fault.arrange(folder_, image);
  const Snapshot before = Take(folder_.Root());

  const auto outcome = testsupport::RunInChild(fault.prepare, [&] { romtest::Save(path, MapLayout(), NewMap()); });
  fs::permissions(folder_.Root(), fs::perms(0777));
  ASSERT_TRUE(outcome.ran) << "the fault could not be arranged";
  EXPECT_TRUE(outcome.threw);
  EXPECT_EQ(outcome.message, Expand(fault.message, path));
  EXPECT_EQ(Take(folder_.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFault, ::testing::ValuesIn(Faults()),
                         [](const auto& row) { return row.param.name; });

// ---- Faults of a small file system of the test's own -----------------------
//
// A tmpfs mounted in a mount namespace of the child's own (as root, or in
// a user namespace of its own otherwise) vanishes with the child, so the
// child saves and compares the folder itself and reports what it saw.

struct DiskFault {
  std::string name;
  std::string mountOptions;
  // After the image is in place: takes the room that should be missing.
  std::function<void(const std::string& folder)> arrange;
  std::string message;
};

void PrintTo(const DiskFault& fault, std::ostream* out) { *out << fault.name; }

// In the child: "skip <reason>", or "<message>\n<same|changed>".
std::string SaveOnSmallDisk(const DiskFault& fault, const std::string& mountPoint) {
  if (std::string why = testsupport::EnterOwnMountNamespace(); !why.empty()) return "skip " + why;
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, fault.mountOptions.c_str()) != 0) {
    return std::string("skip a tmpfs cannot be mounted here: ") + std::strerror(errno);
  }
  const std::string image = mountPoint + "/game.smc";
  try {
    testsupport::WriteFile(image, Image());
  } catch (const std::exception& error) {
    return std::string("skip the small disk takes no image: ") + error.what();
  }
  fault.arrange(mountPoint);
  const Snapshot before = Take(mountPoint);
  std::string message = "saved";
  try {
    romtest::Save(image, MapLayout(), NewMap());
  } catch (const RomError& error) {
    message = error.what();
  }
  return message + "\n" + (Take(mountPoint) == before ? "same" : "changed");
}

std::vector<DiskFault> DiskFaults() {
  // Room for the old image (129 pages) and a quarter of the grown one.
  const std::string partly = "size=" + std::to_string((129 + 64) * 4096);
  return {
      {"NoRoomForTheWholeNewImage", partly, [](const std::string&) {}, "Cannot save %s: No space left on device"},
      {"AFullDisk", "size=2m", testsupport::FillUp, "Cannot save %s: No space left on device"},
      {"AReadOnlyFileSystem", "size=2m",
       [](const std::string& folder) { ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr); },
       "Cannot save %s: Read-only file system"},
  };
}

using DiskFaultTest = romtest::CaseInScratchFolder<DiskFault>;

TEST_P(DiskFaultTest, IsReportedAndLeavesTheFolderAsItWas) {
  const DiskFault& fault = GetParam();
  const std::string mountPoint = folder_.Path("disk");
  fs::create_directory(mountPoint);
  const std::string report = testsupport::InChild([&] { return SaveOnSmallDisk(fault, mountPoint); });
  if (report.rfind("skip ", 0) == 0) GTEST_SKIP() << report.substr(5);
  ASSERT_NE(report.find('\n'), std::string::npos) << "the child ended without a report";
  EXPECT_EQ(report.substr(0, report.find('\n')), Expand(fault.message, mountPoint + "/game.smc"));
  EXPECT_EQ(report.substr(report.find('\n') + 1), "same");
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskFaultTest, ::testing::ValuesIn(DiskFaults()),
                         [](const auto& row) { return row.param.name; });

// ---- Saves killed part-way ----------------------------------------------------

// Saves of a 3 MiB image killed at random moments: the image is always
// exactly the old or the new one, at most the one hidden name of an
// unfinished save is left beside it, and the next save that finishes
// leaves nothing but the image.
TEST(KilledSaves, LeaveTheOldOrTheNewImageAndNothingElse) {
  testsupport::ScratchFolder folder;
  const std::string path = folder.Path("game.smc");
  const Bytes old = testsupport::BuildImage(testsupport::SamplePlan(kSize3M));
  Bytes fresh = old;
  SaveTablesInImage(fresh, MapLayout(), NewMap());
  testsupport::WriteFile(path, old);

  const auto started = std::chrono::steady_clock::now();
  romtest::Save(path, MapLayout(), NewMap());
  const auto saveTime =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_EQ(ReadFile(path), fresh);

  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    testsupport::WriteFile(path, old);
    const pid_t saver = ::fork();
    if (saver == 0) {
      try {
        romtest::Save(path, MapLayout(), NewMap());
      } catch (...) {
      }
      std::_Exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (saveTime.count() + 1)));
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    const Bytes now = ReadFile(path);
    EXPECT_TRUE(now == old || now == fresh) << "the image is neither the old nor the new one";
    EXPECT_LE(folder.ItemCount(), 2u);
  }
  testsupport::WriteFile(path, old);
  romtest::Save(path, MapLayout(), NewMap());
  EXPECT_EQ(ReadFile(path), fresh);
  EXPECT_EQ(folder.ItemCount(), 1u);
}

// ---- Saves at the same time -------------------------------------------------------

// Tables that differ from round to round, so that a lost save shows.
std::vector<Bytes> RoundTables(const ProgramLayout& layout, int round) {
  testsupport::ImagePlan plan = testsupport::SamplePlan(kSize1M);
  std::vector<Bytes> tables = &layout == &MapLayout() ? std::vector<Bytes>{plan.mapLow, plan.mapHigh}
                                                      : std::vector<Bytes>{plan.blockLow, plan.blockHigh};
  for (Bytes& table : tables) {
    for (std::size_t i = round; i < table.size(); i += 97) table[i] = static_cast<std::uint8_t>(round * 5 + 1);
  }
  return tables;
}

// A map save and a block save started at the same moment: one waits for
// the other, so each reads what the other wrote and both tables are kept.
TEST(SavesAtTheSameTime, KeepTheTablesOfBoth) {
  testsupport::ScratchFolder folder;
  const std::string path = folder.Path("game.smc");
  testsupport::WriteFile(path, testsupport::BuildImage(testsupport::SamplePlan(kSize1M)));
  for (int round = 1; round <= 15; ++round) {
    SCOPED_TRACE(round);
    std::atomic<int> ready{0};
    const auto save = [&](const ProgramLayout& layout, std::string& error) {
      const std::vector<Bytes> tables = RoundTables(layout, round);
      ++ready;
      while (ready < 2) {
      }
      try {
        romtest::Save(path, layout, tables);
      } catch (const RomError& failure) {
        error = failure.what();
      }
    };
    std::string mapError;
    std::string blockError;
    std::thread map(save, std::cref(MapLayout()), std::ref(mapError));
    std::thread block(save, std::cref(BlockLayout()), std::ref(blockError));
    map.join();
    block.join();
    ASSERT_EQ(mapError + blockError, "");
    EXPECT_EQ(romtest::LoadedTables(path, MapLayout()), RoundTables(MapLayout(), round));
    EXPECT_EQ(romtest::LoadedTables(path, BlockLayout()), RoundTables(BlockLayout(), round));
  }
  EXPECT_EQ(folder.ItemCount(), 1u);
}

// Another save holds the image and then renames a new image over it (as a
// save does): the save that waited goes into the new image, not into the
// file it waited for.
TEST(SavesAtTheSameTime, ASaveThatWaitedGoesIntoTheImageNowThere) {
  testsupport::ScratchFolder folder;
  const std::string path = folder.Path("game.smc");
  testsupport::WriteFile(path, testsupport::BuildImage(testsupport::SamplePlan(kSize1M)));
  const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  std::string error = "not finished";
  std::thread saver([&] {
    try {
      romtest::Save(path, MapLayout(), RoundTables(MapLayout(), 3));
      error.clear();
    } catch (const RomError& failure) {
      error = failure.what();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  testsupport::ImagePlan other = testsupport::SamplePlan(kSize1M);
  const std::vector<Bytes> otherBlock = RoundTables(BlockLayout(), 4);
  other.blockLow = otherBlock[0];
  other.blockHigh = otherBlock[1];
  testsupport::WriteFile(folder.Path("other.smc"), testsupport::BuildImage(other));
  std::filesystem::rename(folder.Path("other.smc"), path);
  EXPECT_EQ(error, "not finished") << "the save did not wait";
  ::close(held);
  saver.join();

  EXPECT_EQ(error, "");
  EXPECT_EQ(romtest::LoadedTables(path, MapLayout()), RoundTables(MapLayout(), 3));
  EXPECT_EQ(romtest::LoadedTables(path, BlockLayout()), otherBlock);
}

}  // namespace
}  // namespace rom
