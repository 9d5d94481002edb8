// An open editor notices when its image changes on disk: replaced by a
// rename as vanto and the other editor save, or written in place. A bar
// above the view says so and offers Reload (F5 too); with unsaved edits it
// offers to keep them, and the save then asks before replacing the changes.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

#include "editor/diskchangebar.h"
#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "testsupport/imagebuilder.h"
#include "windowtest.h"

namespace {

using windowtest::Click;

constexpr int kNoticeMs = 5000;

class DiskWatchTest : public ::testing::Test {
 protected:
  DiskWatchTest() {
    dialogs.InstallIn(window);
    window.dialogs.Confirm = [this](QWidget*, const QString& question) {
      questions << question;
      return confirm;
    };
    window.show();
    image = folder.Write("game.smc", testsupport::SampleImage());
    EXPECT_TRUE(window.loadRomFile(image));
  }
  // Another program's save: a new file renamed over the image.
  void ReplaceByRename(const rom::Bytes& bytes) {
    const QString fresh = folder.Write(".game.smc.new", bytes);
    ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(image).constData()), 0);
  }
  rom::Bytes Edited() {
    testsupport::ImagePlan plan = testsupport::SamplePlan();
    plan.mapLow[5] = static_cast<std::uint8_t>(plan.mapLow[5] + 1);
    return testsupport::BuildImage(plan);
  }
  // The bar is made at the first change on disk.
  bool BarShown() const {
    const auto* bar = window.findChild<editor::DiskChangeBar*>(QStringLiteral("diskChangeBar"));
    return bar != nullptr && bar->isVisibleTo(&window);
  }

  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  mapworks::MapWindow window;
  QString image;
  QStringList questions;
  bool confirm = true;
};

TEST_F(DiskWatchTest, AReplacedImageIsToldAndReloaded) {
  EXPECT_FALSE(BarShown());
  const rom::Bytes edited = Edited();
  ReplaceByRename(edited);
  QTRY_VERIFY_WITH_TIMEOUT(BarShown(), kNoticeMs);
  EXPECT_EQ(windowtest::Find<editor::DiskChangeBar>(window, "diskChangeBar")->messageLabel->text(),
            "game.smc changed on disk.");
  EXPECT_EQ(windowtest::Find<editor::DiskChangeBar>(window, "diskChangeBar")->keepButton->text(), "Ignore");
  const std::uint16_t before = window.document().table().At(5);
  windowtest::Find<editor::DiskChangeBar>(window, "diskChangeBar")->reloadButton->click();
  EXPECT_FALSE(BarShown());
  EXPECT_NE(window.document().table().At(5), before);
  EXPECT_TRUE(questions.isEmpty()) << "nothing to lose, nothing asked";

  // Written in place this time, and noticed again once the load took it in.
  QFile file(image);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.seek(0x7FC0);
  file.write("X", 1);
  file.close();
  QTRY_VERIFY_WITH_TIMEOUT(BarShown(), kNoticeMs);
  QApplication::setActiveWindow(&window);
  QTest::keyClick(&window, Qt::Key_F5);
  EXPECT_FALSE(BarShown()) << "F5 reloads";
}

// Our own save replaces the file by a rename too, and tells nothing.
TEST_F(DiskWatchTest, OurOwnSaveIsNoChange) {
  Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {3, 3});
  ASSERT_TRUE(window.save());
  QTest::qWait(300);
  EXPECT_FALSE(BarShown());
  ReplaceByRename(Edited());
  // The watch follows the file the save put in place.
  QTRY_VERIFY_WITH_TIMEOUT(BarShown(), kNoticeMs);
}

// With unsaved edits the bar offers to keep them; the save then asks before
// it replaces what the other program saved. Reload asks before losing them.
TEST_F(DiskWatchTest, UnsavedEditsCanBeKeptOrLost) {
  Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {3, 3});
  const std::uint16_t mine = window.document().table().At(0);
  ReplaceByRename(Edited());
  QTRY_VERIFY_WITH_TIMEOUT(BarShown(), kNoticeMs);
  EXPECT_EQ(windowtest::Find<editor::DiskChangeBar>(window, "diskChangeBar")->keepButton->text(), "Keep My Edits");
  windowtest::Find<editor::DiskChangeBar>(window, "diskChangeBar")->keepButton->click();
  EXPECT_FALSE(BarShown());
  EXPECT_EQ(window.document().table().At(0), mine);
  confirm = false;
  EXPECT_FALSE(window.save());
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].endsWith("Save anyway?")) << questions[0].toStdString();

  questions.clear();
  EXPECT_FALSE(window.reload()) << "said no";
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0], "Reload game.smc from disk and lose the unsaved edits?");
  EXPECT_EQ(window.document().table().At(0), mine);
  confirm = true;
  EXPECT_TRUE(window.reload());
  EXPECT_FALSE(window.document().isModified());
}

TEST_F(DiskWatchTest, ARemovedImageIsTold) {
  ASSERT_TRUE(QFile::remove(image));
  QTRY_VERIFY_WITH_TIMEOUT(BarShown(), kNoticeMs);
  EXPECT_EQ(windowtest::Find<editor::DiskChangeBar>(window, "diskChangeBar")->messageLabel->text(),
            "game.smc is no longer on disk.");
  EXPECT_FALSE(windowtest::Find<editor::DiskChangeBar>(window, "diskChangeBar")->reloadButton->isEnabled());
}

}  // namespace
