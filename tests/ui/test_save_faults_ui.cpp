// The map editor's saves and loads under hostile conditions: a save that
// would replace another editor's changes asks first; file names are kept
// as the file system's bytes; message boxes carry the program's name; a save
// that waits for another program's keeps the window answering; an
// unexpected failure is reported. The failed saves both windows share are in
// test_mainwindow_shared.cpp.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <utility>
#include <vector>

#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/bytes.h"
#include "rom/entrytable.h"
#include "testsupport/fakedialogs.h"
#include "testsupport/filebytes.h"
#include "testsupport/imagebuilder.h"
#include "ui/nativepath.h"
#include "ui/romdialogs.h"
#include "ui/romfile.h"
#include "ui/savewait.h"
#include "windowtest.h"

namespace {

// ---- Two map editors on one image ------------------------------------------------

class TwoMapEditors : public ::testing::Test {
 protected:
  TwoMapEditors() {
    testsupport::WriteFile(image_.toStdString(), testsupport::BuildImage(testsupport::SamplePlan(rom::kSize1M)));
    for (mapworks::MapWindow* window : {&first_, &second_}) dialogs_.InstallIn(*window);
  }

  // The map as the image on disk holds it.
  rom::EntryTable MapOnDisk() {
    mapworks::MapWindow reader;
    dialogs_.InstallIn(reader);
    reader.loadRomFile(image_);
    return reader.document().table();
  }

  static void Paint(mapworks::MapWindow& window, int tile, QPoint at) {
    window.picker()->selectedTile = tile;
    windowtest::Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, at);
  }

  QTemporaryDir dir_;
  const QString image_ = dir_.filePath("game.smc");
  testsupport::FakeDialogs dialogs_;
  mapworks::MapWindow first_;
  mapworks::MapWindow second_;
};

// The first saves; the second, which loaded before that save, is asked
// before it replaces the first one's map, and keeps it when told no.
TEST_F(TwoMapEditors, TheLaterSaveAsksBeforeItReplacesTheEarlierOnesMap) {
  ASSERT_TRUE(first_.loadRomFile(image_));
  ASSERT_TRUE(second_.loadRomFile(image_));
  Paint(first_, 7, QPoint(100, 300));
  Paint(second_, 9, QPoint(10, 10));

  ASSERT_TRUE(first_.save());
  EXPECT_TRUE(dialogs_.confirmations.isEmpty());
  ASSERT_TRUE(MapOnDisk() == first_.document().table());

  dialogs_.confirmAnswer = false;
  EXPECT_FALSE(second_.save());
  ASSERT_EQ(dialogs_.confirmations.size(), 1);
  EXPECT_TRUE(dialogs_.confirmations[0].startsWith("The map in " + image_ +
                                                   " has been changed since you last loaded or saved it"))
      << dialogs_.confirmations[0].toStdString();
  EXPECT_TRUE(MapOnDisk() == first_.document().table());
  EXPECT_TRUE(second_.isWindowModified()) << "the edits no save has taken are still unsaved";

  dialogs_.confirmAnswer = true;
  EXPECT_TRUE(second_.save());
  EXPECT_EQ(dialogs_.confirmations.size(), 2);
  EXPECT_TRUE(MapOnDisk() == second_.document().table());
  // What the second editor saved is what it now knows to be there.
  Paint(second_, 11, QPoint(20, 20));
  EXPECT_TRUE(second_.save());
  EXPECT_EQ(dialogs_.confirmations.size(), 2);
  EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join('\n').toStdString();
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
    testsupport::FakeDialogs dialogs;
    dialogs.InstallIn(window);
    ASSERT_TRUE(window.loadRomFile(image));
    window.picker()->selectedTile = 40;
    windowtest::Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {100, 300});
    const rom::Bytes before = windowtest::ReadBytes(image);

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
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    EXPECT_EQ(saved, !c.cancel);
    EXPECT_EQ(window.isWindowModified(), c.cancel);
    EXPECT_EQ(windowtest::ReadBytes(image) == before, c.cancel);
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
  testsupport::FakeDialogs dialogs;
  dialogs.InstallIn(window);
  dialogs.loadChoice = dialogs.saveChoice = QFile::decodeName(QByteArray::fromStdString(path));

  EXPECT_TRUE(window.loadRomFile(ui::PathFromNative(path)));
  windowtest::Drive(window).action("loadRomAction")->trigger();
  EXPECT_TRUE(window.romLoaded());
  window.picker()->selectedTile = 40;
  windowtest::Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {100, 300});
  windowtest::Drive(window).action("saveRomAction")->trigger();
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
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
  const rom::Bytes before = windowtest::ReadBytes(image);
  testsupport::FakeDialogs dialogs;
  EXPECT_FALSE(ui::SaveRomFile(nullptr, dialogs.Hooks(), rom::MapLayout(), {rom::Bytes(5)}, image).has_value());
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].startsWith("Cannot save " + image + ": unexpected error"))
      << dialogs.errors[0].toStdString();
  EXPECT_TRUE(windowtest::ReadBytes(image) == before);
}

}  // namespace
