// The map editor after a save that fails: the error is shown once, the
// image file is what it was, and the editor's memory (its table, the drawn
// map, the image it saves into and its unsaved mark) is what it was, edits
// included.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/entrytable.h"
#include "rom/freespace.h"
#include "rom/pointerfields.h"
#include "testsupport/imagebuilder.h"

namespace {

// Everything of the editor that a save must not change.
struct EditorMemory {
  rom::EntryTable table;
  std::vector<std::uint32_t> canvas;
  QString imagePath;
  bool modified = false;
  bool operator==(const EditorMemory&) const = default;
};

EditorMemory MemoryOf(mapworks::MapWindow& window) {
  const rom::PixelCanvas& canvas = window.mapView->canvas();
  const std::size_t pixels = static_cast<std::size_t>(canvas.Width()) * static_cast<std::size_t>(canvas.Height());
  return {window.document().table(), {canvas.Bits(), canvas.Bits() + pixels}, window.imagePath(),
          window.isWindowModified()};
}

// The bytes of a file; nothing for a folder or a path that is not there.
rom::Bytes ReadBytes(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return rom::Bytes(bytes.begin(), bytes.end());
}

// Files may grow to `bytes` only while it lives; the signal that would end
// the process is ignored, so the write itself fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

// Permission checks do not apply to root: while it lives, a root process
// acts as the unprivileged user for them.
class WithoutRootsRights {
 public:
  WithoutRootsRights() : dropped_(::geteuid() == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0) {}
  ~WithoutRootsRights() {
    if (dropped_) {
      [[maybe_unused]] const int uid = ::seteuid(0);
      [[maybe_unused]] const int gid = ::setegid(0);
    }
  }

 private:
  bool dropped_;
};

struct SaveFailure {
  std::string name;
  // Prepares the folder and gives the path the save dialog answers with.
  std::function<QString(const QTemporaryDir& dir, const QString& image)> arrange;
  // Lives for the length of the save.
  std::function<std::shared_ptr<void>()> during;
  QString message;  // the saved path in place of %1
};

void PrintTo(const SaveFailure& failure, std::ostream* out) { *out << failure.name; }

std::shared_ptr<void> NoFault() { return nullptr; }

std::vector<SaveFailure> SaveFailures() {
  const auto same = [](const QTemporaryDir&, const QString& image) { return image; };
  return {
      {"AFolderWhereTheImageWas",
       [](const QTemporaryDir& dir, const QString&) {
         QDir(dir.path()).mkdir("folder.smc");
         return dir.filePath("folder.smc");
       },
       NoFault, "Cannot open file %1"},
      {"APathThroughARegularFile", [](const QTemporaryDir&, const QString& image) { return image + "/game.smc"; },
       NoFault, "Cannot open file %1"},
      {"AReadOnlyFile",
       [](const QTemporaryDir& dir, const QString& image) {
         QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther);
         QFile::setPermissions(image, QFileDevice::ReadOwner | QFileDevice::ReadOther);
         return image;
       },
       [] { return std::make_shared<WithoutRootsRights>(); }, "Cannot open file %1"},
      {"WritesStopPartWay", same, [] { return std::make_shared<FileSizeLimit>(4096); },
       "Cannot write file %1: File too large"},
      {"TheChangeTableCoversTheMapsPointerFields",
       [](const QTemporaryDir& dir, const QString& image) {
         rom::Bytes damaged = ReadBytes(image);
         rom::WritePointer(damaged, rom::BlockLowPointer, rom::kMapBankField - 4);
         const QString path = dir.filePath("damaged.smc");
         testsupport::WriteFile(path.toStdString(), damaged);
         return path;
       },
       NoFault, "The pointers to the map lie inside another table"},
  };
}

class FailedMapSave : public ::testing::TestWithParam<SaveFailure> {
 protected:
  FailedMapSave() {
    window_.dialogs.ChooseSave = [this](QWidget*) { return saveChoice_; };
    window_.dialogs.ShowError = [this](QWidget*, const QString& message) { errors_ << message; };
  }

  QTemporaryDir dir_;
  mapworks::MapWindow window_;
  QString saveChoice_;
  QStringList errors_;
};

TEST_P(FailedMapSave, ShowsTheErrorAndLeavesFileAndMemoryAsTheyWere) {
  const SaveFailure& failure = GetParam();
  const QString image = dir_.filePath("game.smc");
  testsupport::WriteFile(image.toStdString(), testsupport::BuildImage(testsupport::SamplePlan(rom::kSize1M)));
  ASSERT_TRUE(window_.loadRomFile(image));
  const EditorMemory loaded = MemoryOf(window_);
  window_.picker()->selectedTile = 40;
  QTest::mouseClick(window_.mapView, Qt::LeftButton, {}, QPoint(100, 300));
  ASSERT_FALSE(MemoryOf(window_) == loaded) << "the editor should hold an edit the file does not";

  saveChoice_ = failure.arrange(dir_, image);
  const rom::Bytes imageBefore = ReadBytes(image);
  const rom::Bytes choiceBefore = ReadBytes(saveChoice_);
  const EditorMemory memoryBefore = MemoryOf(window_);
  {
    const std::shared_ptr<void> fault = failure.during();
    window_.saveRomAction->trigger();
  }
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QString(failure.message).arg(saveChoice_))) << errors_[0].toStdString();
  EXPECT_TRUE(ReadBytes(image) == imageBefore) << "the loaded image changed";
  EXPECT_TRUE(ReadBytes(saveChoice_) == choiceBefore) << "the chosen file changed";
  EXPECT_TRUE(MemoryOf(window_) == memoryBefore) << "the editor's memory changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedMapSave, ::testing::ValuesIn(SaveFailures()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
