// What both main windows add for seeing and moving about: the View menu's
// zoom and grid, the zoom keys reaching the picker's sheet while the picker
// is active, what a window remembers from one run to the next (and how a
// fresh start looks), the status bar's readout, the picker's menu item, and
// File > Open Recent.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "blockworks/blockoverview.h"
#include "blockworks/blockwindow.h"
#include "editor/gridview.h"
#include "editor/statustext.h"
#include "mapworks/mapwindow.h"
#include "picker/paletteswatches.h"
#include "picker/pickerlayout.h"
#include "picker/tilepicker.h"
#include "picker/tilesheetview.h"
#include "rom/address.h"
#include "rom/freespace.h"
#include "rom/pointerfields.h"
#include "rom/save.h"
#include "rom/tileentry.h"
#include "testsupport/imagebuilder.h"
#include "ui/screenroom.h"
#include "windowtest.h"

namespace {

using windowtest::Click;
using windowtest::Hover;

class Viewing : public ::testing::Test {
 protected:
  // Shown, as the keys reach only a visible window's items.
  Viewing() {
    dialogs.InstallIn(map);
    dialogs.InstallIn(blocks);
    map.show();
    blocks.show();
  }
  QString Image(const QString& name) { return folder.Write(name, testsupport::SampleImage()); }
  void Press(QWidget* target, const char* keys) {
    QApplication::setActiveWindow(target);
    QTest::keySequence(target, QKeySequence(QString::fromLatin1(keys)));
  }
  static QStringList RecentTexts(editor::EditorWindow& window) {
    emit windowtest::Drive(window).menu("recentMenu")->aboutToShow();
    QStringList texts;
    for (const QAction* action : windowtest::Drive(window).menu("recentMenu")->actions()) texts << action->text();
    return texts;
  }

  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  mapworks::MapWindow map;
  blockworks::BlockWindow blocks;
};

// With nothing remembered, everything starts as it always did: 1x, no grid.
TEST_F(Viewing, AFreshStartShowsEverythingAtOneX) {
  for (editor::EditorWindow* window : std::vector<editor::EditorWindow*>{&map, &blocks}) {
    EXPECT_EQ(window->viewZoom(), 1);
    EXPECT_FALSE(window->gridShown());
    EXPECT_EQ(windowtest::Drive(*window).label("zoomLabel")->text(), "1x");
    EXPECT_TRUE(windowtest::Drive(*window).label("readoutLabel")->text().isEmpty());
    EXPECT_EQ(window->picker()->sheetZoom(), 1);
    EXPECT_EQ(window->picker()->sheetView->size(), QSize(128, 256));
    EXPECT_FALSE(window->picker()->sheetView->gridShown());
  }
  EXPECT_EQ(windowtest::Drive(map).gridView("mapView")->zoom(), 1);
  EXPECT_EQ(windowtest::Drive(map).gridView("mapView")->scrollOffset(), QPoint(0, 0));
  EXPECT_EQ(windowtest::Drive(blocks).gridView("blockView")->zoom(), 1);
  EXPECT_EQ(windowtest::Find<blockworks::BlockOverview>(blocks, "overview")->zoom(), 1);
  EXPECT_TRUE(windowtest::Drive(blocks).action("overviewAction")->isChecked());
}

// The map window's width follows the zoom as far as the screen has room
// beyond the window's left edge (the test screen is 800 pixels wide),
// scrolling sideways beyond. The overview is hidden here: it would add its
// panel's width.
TEST_F(Viewing, TheKeysZoomTheMainViewAndTheMapWindowGrowsWithIt) {
  map.setOverviewShown(false);
  map.move(0, 0);
  const int room = ui::RoomOnScreen(&map).width();
  ASSERT_GT(room, 536);
  ASSERT_LT(room, 1048);
  struct Step {
    const char* keys;
    int zoom;
    int width;
  };
  const Step steps[] = {{"Ctrl+=", 2, 536},  {"Ctrl++", 3, std::min(792, room)},
                        {"Ctrl+=", 4, room}, {"Ctrl+-", 3, std::min(792, room)},
                        {"Ctrl+0", 1, 280},  {"Ctrl+-", 1, 280}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    Press(&map, step.keys);
    EXPECT_EQ(map.viewZoom(), step.zoom);
    EXPECT_EQ(windowtest::Drive(map).gridView("mapView")->zoom(), step.zoom);
    EXPECT_EQ(windowtest::Drive(map).label("zoomLabel")->text(), QString::number(step.zoom) + "x");
    EXPECT_EQ(map.width(), step.width);
    EXPECT_EQ(map.picker()->sheetZoom(), 1) << "the picker keeps its own";
  }
  for (int i = 0; i < 10; ++i) Press(&map, "Ctrl+=");
  EXPECT_EQ(map.viewZoom(), 8);
  QApplication::processEvents();
  EXPECT_EQ(windowtest::Drive(map).gridView("mapView")->horizontalScrollBar()->maximum(),
            8 * 256 - windowtest::Drive(map).gridView("mapView")->viewport()->width());
}

// While the picker is the active window the same keys zoom its sheet, and
// the picker grows around it.
TEST_F(Viewing, TheKeysZoomThePickersSheetWhileItIsActive) {
  ASSERT_TRUE(map.loadRomFile(Image("a.smc")));
  picker::TilePicker* picker = map.picker();
  // Right of the main window, at the top of the screen: it grows to the
  // right and down.
  map.move(0, 0);
  picker->move(map.frameGeometry().right() + 1, 0);
  const int roomHigh = ui::RoomOnScreen(picker).height();
  const QSize at1x = picker->size();
  const QRect sheetAt1x = picker->sheetView->geometry();
  const int flipXAt1x = picker->flipXBox->y();
  const int swatchesAt1x = picker->paletteSwatches->y();
  Press(picker, "Ctrl+=");
  Press(picker, "Ctrl+=");
  EXPECT_EQ(picker->sheetZoom(), 3);
  EXPECT_EQ(map.viewZoom(), 1);
  EXPECT_EQ(picker->sheetView->contentSize(), QSize(384, 768));
  // The sheet takes what fits of the test screen; the controls below it
  // move down by as much as it grew, and keep the room they had.
  const QSize sheet = picker->sheetView->size();
  EXPECT_EQ(sheet.width(), 384 + picker->sheetView->verticalScrollBar()->sizeHint().width());
  EXPECT_EQ(sheet.height(), roomHigh - (at1x.height() - sheetAt1x.height()));
  EXPECT_EQ(picker->flipXBox->y(), flipXAt1x + sheet.height() - sheetAt1x.height());
  EXPECT_EQ(picker->paletteSwatches->y(), swatchesAt1x + sheet.height() - sheetAt1x.height());
  EXPECT_EQ(picker->sheetView->pos(), sheetAt1x.topLeft());
  EXPECT_EQ(picker->width() - picker->sheetView->geometry().right(), at1x.width() - sheetAt1x.right())
      << "the margin right of the sheet";
  Press(picker, "Ctrl+0");
  EXPECT_EQ(picker->sheetZoom(), 1);
  EXPECT_EQ(picker->size(), at1x);
  EXPECT_EQ(picker->flipXBox->y(), flipXAt1x);
}

// Standing left of its main window, as it opens, the picker grows
// leftwards, away from it, and never covers it: what does not fit scrolls.
TEST_F(Viewing, ThePickerGrowsAwayFromTheMainWindowNeverOverIt) {
  picker::TilePicker* picker = map.picker();
  const QSize at1x = picker->size();
  ASSERT_EQ(picker->pos(), picker::kPickerLayout.windowAt) << "where it opens";
  ASSERT_LT(picker->x(), map.x());
  picker->setSheetZoom(2);
  EXPECT_EQ(picker->frameGeometry().right(), map.frameGeometry().left() - 1) << "2x fits, moved left";
  EXPECT_GE(picker->sheetView->width(), 256) << "with the sheet's whole width";
  for (const int zoom : {3, 8}) {
    SCOPED_TRACE(zoom);
    picker->setSheetZoom(zoom);
    EXPECT_LT(picker->frameGeometry().right(), map.frameGeometry().left());
    EXPECT_EQ(picker->x(), ui::ScreenArea(picker).left()) << "it takes all the room left of the window";
    EXPECT_LT(picker->sheetView->width(), 128 * zoom) << "and the rest of the sheet scrolls";
  }
  picker->setSheetZoom(1);
  EXPECT_EQ(picker->size(), at1x);
}

// Ctrl with the wheel zooms around the pointer: the row under it stays (the
// map's whole width fits the grown window, so the column may not).
TEST_F(Viewing, CtrlWithTheWheelZoomsTheMapAroundThePointer) {
  windowtest::Drive(map).gridView("mapView")->verticalScrollBar()->setValue(900);
  const QPoint pointer(100, 300);
  const int row = windowtest::Drive(map).gridView("mapView")->cellUnder(pointer).row;
  windowtest::Wheel(windowtest::Drive(map).gridView("mapView"), pointer, 120, Qt::ControlModifier);
  EXPECT_EQ(map.viewZoom(), 2);
  EXPECT_EQ(windowtest::Drive(map).gridView("mapView")->cellUnder(pointer).row, row);
  windowtest::Wheel(windowtest::Drive(map).gridView("mapView"), pointer, -240, Qt::ControlModifier);
  EXPECT_EQ(map.viewZoom(), 1);
  EXPECT_EQ(windowtest::Drive(map).gridView("mapView")->cellUnder(pointer).row, row);
  windowtest::Wheel(windowtest::Drive(map).gridView("mapView"), pointer, -120);
  EXPECT_EQ(map.viewZoom(), 1);
  EXPECT_GT(windowtest::Drive(map).gridView("mapView")->scrollOffset().y(), 900) << "the plain wheel scrolls";
}

// Each window remembers its zoom, its picker's zoom and the grid; the other
// program keeps its own.
TEST_F(Viewing, ZoomAndGridAreRememberedForTheNextRun) {
  map.setViewZoom(3);
  map.picker()->setSheetZoom(2);
  Press(&map, "Ctrl+G");
  EXPECT_TRUE(map.gridShown());
  EXPECT_TRUE(windowtest::Drive(map).gridView("mapView")->gridShown());
  EXPECT_TRUE(map.picker()->sheetView->gridShown());
  blocks.setViewZoom(5);
  blocks.setOverviewShown(false);

  mapworks::MapWindow nextMap;
  EXPECT_EQ(nextMap.viewZoom(), 3);
  EXPECT_EQ(windowtest::Drive(nextMap).gridView("mapView")->zoom(), 3);
  EXPECT_EQ(windowtest::Drive(nextMap).gridView("mapView")->scrollOffset(), QPoint(0, 0))
      << "a new run starts at the top";
  EXPECT_EQ(nextMap.picker()->sheetZoom(), 2);
  EXPECT_TRUE(nextMap.gridShown());
  EXPECT_TRUE(windowtest::Drive(nextMap).gridView("mapView")->gridShown());
  blockworks::BlockWindow nextBlocks;
  EXPECT_EQ(nextBlocks.viewZoom(), 5);
  EXPECT_EQ(windowtest::Drive(nextBlocks).gridView("blockView")->size(), QSize(80, 80));
  EXPECT_FALSE(nextBlocks.gridShown());
  EXPECT_FALSE(windowtest::Drive(nextBlocks).action("overviewAction")->isChecked());
  EXPECT_FALSE(windowtest::Find<blockworks::BlockOverview>(nextBlocks, "overview")->isVisibleTo(&nextBlocks));
  EXPECT_EQ(nextBlocks.picker()->sheetZoom(), 1);
}

// Which file the settings are in now: a write replaces the file with a new
// one, so its inode and modification time change.
std::pair<ino_t, std::int64_t> SettingsFileIdentity() {
  QSettings settings(QStringLiteral("vanto"), QStringLiteral("editors"));
  settings.sync();
  struct stat status {};
  if (::stat(QFile::encodeName(settings.fileName()).constData(), &status) != 0) return {0, 0};
  return {status.st_ino, status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
}

// A run that opens as the last one left everything, and loads the image it
// had last, writes nothing: each write rewrites the file and waits for the
// disk, which would hold up every start.
TEST_F(Viewing, ARunThatChangesNothingLeavesTheSettingsFileAlone) {
  const QString image = Image("last.smc");
  map.setViewZoom(2);
  map.setGridShown(true);
  ASSERT_TRUE(map.loadRomFile(image));
  map.picker()->setSheetZoom(3);
  blocks.setViewZoom(4);
  blocks.setOverviewShown(false);
  const auto written = SettingsFileIdentity();
  ASSERT_NE(written.first, 0u);

  {
    mapworks::MapWindow nextMap;
    dialogs.InstallIn(nextMap);
    ASSERT_TRUE(nextMap.loadRomFile(image));
    EXPECT_EQ(nextMap.picker()->sheetZoom(), 3);
    blockworks::BlockWindow nextBlocks;
    EXPECT_FALSE(windowtest::Drive(nextBlocks).action("overviewAction")->isChecked());
  }
  EXPECT_EQ(SettingsFileIdentity(), written);

  map.setViewZoom(1);
  EXPECT_NE(SettingsFileIdentity(), written) << "a real change is still written";
}

TEST(DescribeEntry, NamesEveryFieldOfTheEntry) {
  struct Case {
    std::uint16_t word;
    const char* text;
  };
  const Case cases[] = {
      {0x0000, "P #0 tile 0 pal 0 --- $0000"},    {0x5828, "P #0 tile 40 pal 6 X-- $5828"},
      {0x8000, "P #0 tile 0 pal 0 -Y- $8000"},    {0x2000 | 7 << 10 | 0x0258, "P #0 tile 600 pal 7 --P $3E58"},
      {0xFFFF, "P #0 tile 1023 pal 7 XYP $FFFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(editor::DescribeEntry("P", 0, c.word), c.text);
  EXPECT_EQ(editor::DescribeEntry("(31,255)", 8191, 0x0001), "(31,255) #8191 tile 1 pal 0 --- $0001");
}

// The readout names the entry under the pointer in either window, follows
// edits and undo under it, and gives way to nothing when the pointer
// leaves; a save's report stands until the pointer reaches an entry.
TEST_F(Viewing, TheStatusBarSaysWhatIsUnderThePointer) {
  Hover(windowtest::Drive(map).gridView("mapView"), {3 * 8 + 2, 10 * 8 + 5});
  EXPECT_TRUE(windowtest::Drive(map).label("readoutLabel")->text().isEmpty()) << "nothing before a load";
  ASSERT_TRUE(map.loadRomFile(Image("a.smc")));
  const auto readout = [&](std::size_t n) {
    return editor::DescribeEntry(QStringLiteral("(%1,%2)").arg(n % 32).arg(n / 32), n, map.document().table().At(n));
  };
  Hover(windowtest::Drive(map).gridView("mapView"), {3 * 8 + 2, 10 * 8 + 5});
  EXPECT_EQ(windowtest::Drive(map).label("readoutLabel")->text(), readout(323));
  map.picker()->selectedTile = 40;
  map.picker()->flipXBox->setChecked(true);
  map.picker()->paletteEdit->setText("6");
  Click(windowtest::Drive(map).gridView("mapView"), Qt::LeftButton, {3 * 8 + 2, 10 * 8 + 5});
  EXPECT_EQ(windowtest::Drive(map).label("readoutLabel")->text(), "(3,10) #323 tile 40 pal 6 X-- $5828");
  windowtest::Drive(map).action("undoAction")->trigger();
  EXPECT_EQ(windowtest::Drive(map).label("readoutLabel")->text(), readout(323));
  map.setViewZoom(2, QPoint(0, 0));
  Hover(windowtest::Drive(map).gridView("mapView"), {31 * 16, 2 * 16});
  EXPECT_EQ(windowtest::Drive(map).label("readoutLabel")->text(), readout(95));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(windowtest::Drive(map).gridView("mapView")->viewport(), &leave);
  EXPECT_TRUE(windowtest::Drive(map).label("readoutLabel")->text().isEmpty());

  ASSERT_TRUE(blocks.loadRomFile(Image("b.smc")));
  QTest::keyClick(&blocks, Qt::Key_PageDown);
  Hover(windowtest::Drive(blocks).gridView("blockView"), {12, 3});
  EXPECT_TRUE(
      windowtest::Drive(blocks).label("readoutLabel")->text().startsWith("Block 2 of 256, top right #2309 tile "));
  Hover(windowtest::Find<blockworks::BlockOverview>(blocks, "overview"), {255, 255});
  EXPECT_TRUE(
      windowtest::Drive(blocks).label("readoutLabel")->text().startsWith("Block 256 of 256, bottom right #3327 tile "));

  // The save's sentence and report name the addresses the image's pointers
  // now hold.
  Click(windowtest::Drive(map).gridView("mapView"), Qt::LeftButton, {2, 2});
  ASSERT_TRUE(map.save());
  const rom::Bytes saved = windowtest::ReadBytes(map.imagePath());
  const QString low =
      QString::fromStdString(rom::AddressText(rom::SnesAddress(rom::ReadPointer(saved, rom::MapLowPointer, "low"))));
  const QString high =
      QString::fromStdString(rom::AddressText(rom::SnesAddress(rom::ReadPointer(saved, rom::MapHighPointer, "high"))));
  EXPECT_EQ(map.statusBar()->currentMessage(), "Saved to " + low + "; size unchanged");
  const QString report = map.statusBar()->toolTip();
  EXPECT_TRUE(report.contains("\nthe map's low-byte stream at " + low + ", ")) << report.toStdString();
  EXPECT_TRUE(report.contains("\nthe map's high-byte stream at " + high + ", ")) << report.toStdString();
  EXPECT_TRUE(report.contains("\nThe image kept its size, 1 MiB")) << report.toStdString();
  Hover(windowtest::Drive(map).gridView("mapView"), {40, 40});
  EXPECT_TRUE(map.statusBar()->currentMessage().isEmpty());
  EXPECT_FALSE(windowtest::Drive(map).label("readoutLabel")->text().isEmpty());
}

// The View menu and the picker's own close box (or Alt+F4) show and hide
// it alike, and a later load leaves a picker the user hid hidden.
TEST_F(Viewing, TheViewMenuShowsAndHidesThePicker) {
  picker::TilePicker* picker = map.picker();
  ASSERT_TRUE(map.loadRomFile(Image("a.smc")));
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(windowtest::Drive(map).action("pickerAction")->isChecked());
  windowtest::Drive(map).action("pickerAction")->trigger();
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(windowtest::Drive(map).action("pickerAction")->isChecked());
  ASSERT_TRUE(map.loadRomFile(Image("b.smc")));
  EXPECT_FALSE(picker->isVisible());
  windowtest::Drive(map).action("pickerAction")->trigger();
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(windowtest::Drive(map).action("pickerAction")->isChecked());
  EXPECT_TRUE(picker->close());
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(windowtest::Drive(map).action("pickerAction")->isChecked());
  EXPECT_EQ(map.picker(), picker) << "closing hides it; it lives as long as its main window";
  ASSERT_TRUE(map.loadRomFile(Image("a.smc")));
  EXPECT_FALSE(picker->isVisible());
  windowtest::Drive(map).action("pickerAction")->trigger();
  EXPECT_TRUE(picker->isVisible());
}

// The last eight images opened or saved into, the latest first, one entry
// each; each program keeps its own list.
TEST_F(Viewing, OpenRecentOffersTheLastEightImages) {
  std::vector<QString> images;
  for (int i = 0; i < 10; ++i) images.push_back(Image(QStringLiteral("image%1.smc").arg(i)));
  for (const QString& image : images) ASSERT_TRUE(map.loadRomFile(image));
  ASSERT_TRUE(map.loadRomFile(images[4]));
  QStringList expected;
  int number = 1;
  for (const int i : {4, 9, 8, 7, 6, 5, 3, 2}) expected << QStringLiteral("&%1 %2").arg(number++).arg(images[i]);
  EXPECT_EQ(RecentTexts(map), expected);
  EXPECT_FALSE(windowtest::Drive(blocks).menu("recentMenu")->menuAction()->isEnabled());

  // Choosing one loads it (asking first about unsaved edits).
  Click(windowtest::Drive(map).gridView("mapView"), Qt::LeftButton, {4, 4});
  windowtest::Drive(map).menu("recentMenu")->actions().at(2)->trigger();
  EXPECT_EQ(map.imagePath(), images[8]);
  EXPECT_EQ(dialogs.unsavedQuestions, QStringList{"image4.smc"});
  EXPECT_TRUE(RecentTexts(map).front().endsWith("image8.smc"));

  // One that is gone is reported and leaves the list.
  QFile::remove(images[9]);
  windowtest::Drive(map).menu("recentMenu")->actions().at(2)->trigger();
  EXPECT_EQ(dialogs.errors.size(), 1);
  EXPECT_EQ(map.imagePath(), images[8]);
  EXPECT_EQ(RecentTexts(map).size(), 7);
  EXPECT_FALSE(RecentTexts(map).join(' ').contains("image9.smc"));

  // Saving into another image puts that one first.
  dialogs.saveChoice = images[0];
  ASSERT_TRUE(map.saveRomAs());
  EXPECT_TRUE(RecentTexts(map).front().endsWith("image0.smc"));
}

}  // namespace
