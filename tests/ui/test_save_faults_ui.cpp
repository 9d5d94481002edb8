// The map editor's saves and loads under hostile conditions. A save that
// fails shows its error once, leaves the image file as it was and the
// editor's memory (its table, the drawn map, the image it saves into and
// its unsaved mark) as it was, edits included; a save that would replace
// another editor's changes asks first; file names are kept as the file
// system's bytes; message boxes carry the program's name; a save that waits
// for another program's keeps the window answering.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/entrytable.h"
#include "rom/freespace.h"
#include "rom/pointerfields.h"
#include "testsupport/filebytes.h"
#include "testsupport/imagebuilder.h"
#include "testsupport/scopedlimits.h"
#include "ui/nativepath.h"
#include "ui/romdialogs.h"
#include "ui/romfile.h"
#include "ui/savewait.h"
#include "windowtest.h"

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
  const rom::PixelCanvas& canvas = windowtest::Drive(window).gridView("mapView")->canvas();
  const std::size_t pixels = static_cast<std::size_t>(canvas.Width()) * static_cast<std::size_t>(canvas.Height());
  return {window.document().table(),
          {canvas.Bits(), canvas.Bits() + pixels},
          window.imagePath(),
          window.isWindowModified()};
}

// The bytes of a file; nothing for a folder or a path that is not there.
// Of a file far larger than an image, its first megabyte and its size
// stand for it.
rom::Bytes ReadBytes(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
  if (file.size() > rom::kLargestImage) {
    const QByteArray start = file.read(1 << 20);
    const QByteArray size = QByteArray::number(file.size());
    rom::Bytes stand(start.begin(), start.end());
    stand.insert(stand.end(), size.begin(), size.end());
    return stand;
  }
  const QByteArray bytes = file.readAll();
  return rom::Bytes(bytes.begin(), bytes.end());
}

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
       NoFault, "Cannot save %1: is a folder"},
      {"APathThroughARegularFile", [](const QTemporaryDir&, const QString& image) { return image + "/game.smc"; },
       NoFault, "Cannot save %1: Not a directory"},
      {"AReadOnlyFile",
       [](const QTemporaryDir& dir, const QString& image) {
         QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther);
         QFile::setPermissions(image, QFileDevice::ReadOwner | QFileDevice::ReadOther);
         return image;
       },
       [] { return std::make_shared<testsupport::WithoutRootsRights>(); }, "Cannot save %1: Permission denied"},
      {"WritesStopPartWay", same, [] { return std::make_shared<testsupport::FileSizeLimit>(4096); },
       "Cannot save %1: File too large"},
      {"AFileFarLargerThanAnImage",
       [](const QTemporaryDir& dir, const QString&) {
         const QString path = dir.filePath("big.smc");
         QFile big(path);
         big.open(QIODevice::WriteOnly);
         big.resize(qint64{64} << 30);  // sparse
         return path;
       },
       NoFault,
       "Cannot save %1: the file is 68,719,476,736 bytes, larger than the largest image the game can address "
       "(8,389,120 bytes)"},
      {"AFileThatIsNoImage",
       [](const QTemporaryDir& dir, const QString&) {
         rom::Bytes noise(1u << 20);
         std::mt19937 random(11);
         for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
         const QString path = dir.filePath("noise.bin");
         testsupport::WriteFile(path.toStdString(), noise);
         return path;
       },
       NoFault, "Cannot save %1: nothing was written, because it does not look like an image of the game"},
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
  windowtest::Click(windowtest::Drive(window_).gridView("mapView"), Qt::LeftButton, {100, 300});
  ASSERT_FALSE(MemoryOf(window_) == loaded) << "the editor should hold an edit the file does not";

  saveChoice_ = failure.arrange(dir_, image);
  const rom::Bytes imageBefore = ReadBytes(image);
  const rom::Bytes choiceBefore = ReadBytes(saveChoice_);
  const EditorMemory memoryBefore = MemoryOf(window_);
  {
    const std::shared_ptr<void> fault = failure.during();
    windowtest::Drive(window_).action("saveRomAction")->trigger();
  }
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QString(failure.message).arg(saveChoice_))) << errors_[0].toStdString();
  EXPECT_TRUE(ReadBytes(image) == imageBefore) << "the loaded image changed";
  EXPECT_TRUE(ReadBytes(saveChoice_) == choiceBefore) << "the chosen file changed";
  EXPECT_TRUE(MemoryOf(window_) == memoryBefore) << "the editor's memory changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedMapSave, ::testing::ValuesIn(SaveFailures()),
                         [](const auto& row) { return row.param.name; });

// ---- Two map editors on one image ------------------------------------------------

class TwoMapEditors : public ::testing::Test {
 protected:
  TwoMapEditors() {
    testsupport::WriteFile(image_.toStdString(), testsupport::BuildImage(testsupport::SamplePlan(rom::kSize1M)));
    for (mapworks::MapWindow* window : {&first_, &second_}) {
      window->dialogs.ShowError = [this](QWidget*, const QString& message) { errors_ << message; };
      window->dialogs.Confirm = [this](QWidget*, const QString& question) {
        questions_ << question;
        return answer_;
      };
    }
  }

  // The map as the image on disk holds it.
  rom::EntryTable MapOnDisk() {
    mapworks::MapWindow reader;
    reader.dialogs.ShowError = [this](QWidget*, const QString& message) { errors_ << message; };
    reader.loadRomFile(image_);
    return reader.document().table();
  }

  static void Paint(mapworks::MapWindow& window, int tile, QPoint at) {
    window.picker()->selectedTile = tile;
    windowtest::Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, at);
  }

  QTemporaryDir dir_;
  const QString image_ = dir_.filePath("game.smc");
  mapworks::MapWindow first_;
  mapworks::MapWindow second_;
  QStringList errors_;
  QStringList questions_;
  bool answer_ = false;
};

// The first saves; the second, which loaded before that save, is asked
// before it replaces the first one's map, and keeps it when told no.
TEST_F(TwoMapEditors, TheLaterSaveAsksBeforeItReplacesTheEarlierOnesMap) {
  ASSERT_TRUE(first_.loadRomFile(image_));
  ASSERT_TRUE(second_.loadRomFile(image_));
  Paint(first_, 7, QPoint(100, 300));
  Paint(second_, 9, QPoint(10, 10));

  ASSERT_TRUE(first_.save());
  EXPECT_TRUE(questions_.isEmpty());
  ASSERT_TRUE(MapOnDisk() == first_.document().table());

  answer_ = false;
  EXPECT_FALSE(second_.save());
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_TRUE(questions_[0].startsWith("The map in " + image_ + " has been changed since you last loaded or saved it"))
      << questions_[0].toStdString();
  EXPECT_TRUE(MapOnDisk() == first_.document().table());
  EXPECT_TRUE(second_.isWindowModified()) << "the edits no save has taken are still unsaved";

  answer_ = true;
  EXPECT_TRUE(second_.save());
  EXPECT_EQ(questions_.size(), 2);
  EXPECT_TRUE(MapOnDisk() == second_.document().table());
  // What the second editor saved is what it now knows to be there.
  Paint(second_, 11, QPoint(20, 20));
  EXPECT_TRUE(second_.save());
  EXPECT_EQ(questions_.size(), 2);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// ---- A save that waits for another program's ------------------------------------------

// Another program holds the image's lock (as a save of it does) while the
// map editor saves: the window keeps handling its events and soon shows a
// progress dialog naming the image. When the other program lets go the
// save goes through; when the user cancels, nothing is saved and no error
// is shown.
TEST(SaveWaitingForAnotherProgram, KeepsTheWindowAnsweringAndEndsAsTheUserSays) {
  struct Case {
    const char* what;
    bool cancel;  // else the other program lets go
  };
  for (const Case c : {Case{"the other save ends", false}, Case{"the user cancels", true}}) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString image = dir.filePath("game.smc");
    testsupport::WriteFile(image.toStdString(), testsupport::BuildImage(testsupport::SamplePlan(rom::kSize1M)));
    mapworks::MapWindow window;
    QStringList errors;
    window.dialogs.ShowError = [&](QWidget*, const QString& message) { errors << message; };
    ASSERT_TRUE(window.loadRomFile(image));
    window.picker()->selectedTile = 40;
    windowtest::Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {100, 300});
    const rom::Bytes before = ReadBytes(image);

    int held = ::open(image.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    QString shown;
    QTimer::singleShot(2 * ui::SaveWait::kQuietMilliseconds, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(widget);
        if (progress == nullptr || !progress->isVisible()) continue;
        shown = progress->labelText();
        if (c.cancel) progress->cancel();
      }
      if (!c.cancel) ::close(std::exchange(held, -1));
    });
    const bool saved = window.save();
    if (held >= 0) ::close(held);

    EXPECT_TRUE(shown.contains("Another program is saving game.smc")) << shown.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(saved, !c.cancel);
    EXPECT_EQ(window.isWindowModified(), c.cancel);
    EXPECT_EQ(ReadBytes(image) == before, c.cancel);
  }
}

// ---- File names as the file system keeps them ----------------------------------------

TEST(NativePaths, CarryAnyBytesThroughAQStringAndBack) {
  const std::string names[] = {
      "/tmp/plain.smc",
      "/tmp/\xc3\x9c"
      "berwelt \xc3\xa4.smc",
      "bad\xff\xfe.smc",
      "\x80lone.smc",
      "over\xc0\xaflong.smc",
      "half\xed\xa0\x80surrogate.smc",
      "cut\xe2\x82",
      "smile\xf0\x9f\x98\x80.smc",
  };
  for (const std::string& name : names) {
    EXPECT_EQ(ui::NativePath(ui::PathFromNative(name)), name);
  }
}

// A name that is not UTF-8 loads from the command line (its exact bytes)
// and from the dialogs (which show such bytes as U+FFFD), and saves there.
TEST(NativePaths, NameAnImageWhoseNameIsNotUtf8) {
  QTemporaryDir dir;
  const std::string folder = QFile::encodeName(dir.path()).toStdString();
  const std::string path = folder + "/bad\xff\xfe.smc";
  testsupport::WriteFile(path, testsupport::BuildImage(testsupport::SamplePlan(rom::kSize1M)));
  const rom::Bytes before = testsupport::ReadFile(path);

  mapworks::MapWindow window;
  QStringList errors;
  window.dialogs.ShowError = [&](QWidget*, const QString& message) { errors << message; };
  const QString shownByTheDialogs = QFile::decodeName(QByteArray::fromStdString(path));
  window.dialogs.ChooseLoad = [&](QWidget*) { return shownByTheDialogs; };
  window.dialogs.ChooseSave = [&](QWidget*) { return shownByTheDialogs; };

  EXPECT_TRUE(window.loadRomFile(ui::PathFromNative(path)));
  windowtest::Drive(window).action("loadRomAction")->trigger();
  EXPECT_TRUE(window.romLoaded());
  window.picker()->selectedTile = 40;
  windowtest::Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {100, 300});
  windowtest::Drive(window).action("saveRomAction")->trigger();
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_FALSE(testsupport::ReadFile(path) == before) << "the edit was not saved into the file";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// ---- Message boxes ---------------------------------------------------------------

TEST(ErrorBox, IsTitledWithTheProgramsNameNotTheExecutables) {
  mapworks::MapWindow window;
  QString title;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      box->accept();
    }
  });
  window.dialogs.ShowError(&window, QStringLiteral("Cannot open demo.smc: No such file or directory"));
  EXPECT_EQ(title, "Vanto Overworld Editor");
}

// An exception the data layer did not expect (here: tables of the wrong
// size) is still reported by name, and nothing is written.
TEST(UnexpectedFailures, AreReportedAndWriteNothing) {
  QTemporaryDir dir;
  const QString image = dir.filePath("game.smc");
  testsupport::WriteFile(image.toStdString(), testsupport::BuildImage(testsupport::SamplePlan(rom::kSize1M)));
  const rom::Bytes before = ReadBytes(image);
  QStringList errors;
  ui::RomDialogs dialogs;
  dialogs.ShowError = [&](QWidget*, const QString& message) { errors << message; };
  EXPECT_FALSE(ui::SaveRomFile(nullptr, dialogs, rom::MapLayout(), {rom::Bytes(5)}, image).has_value());
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("Cannot save " + image + ": unexpected error")) << errors[0].toStdString();
  EXPECT_TRUE(ReadBytes(image) == before);
}

}  // namespace
