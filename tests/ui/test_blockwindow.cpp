// The block editor's main window on synthetic images: its layout, loading,
// browsing with Page Up and Page Down, placing on the block shown, and what
// saving and loading do to the block shown. What it shares with the map
// editor (before a load, refused loads, failed saves, a save that grows the
// image, pick-ups) is tested for both in test_mainwindow_shared.cpp.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "blockworks/blockoverview.h"
#include "blockworks/blockwindow.h"
#include "editor/gridview.h"
#include "picker/tilepicker.h"
#include "rom/blocks.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/entrytable.h"
#include "rom/freespace.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/pointerfields.h"
#include "rom/tileentry.h"
#include "rom/tiles.h"
#include "testsupport/imagebuilder.h"
#include "windowtest.h"

namespace {

using rom::kFirstBlockEntry;
using rom::kLastBlockStart;
using windowtest::Click;
constexpr std::size_t kTableEntries = rom::kBlockEntries;

// Entry n of a test table: every entry differs from every other, the tile is
// always one with pixels and the palette one of the rows the image fills.
// FlipX alternates inside a block; about every third entry has priority.
std::uint16_t PatternWord(std::size_t n) {
  const std::size_t k = n >> 9;  // 0..6
  const auto high = static_cast<unsigned>((k >= 4 ? 0x80 : 0) | (n & 1 ? 0x40 : 0) | (n % 3 == 0 ? 0x20 : 0) |
                                          (4 + k % 4) << 2 | (n % 512) >> 8);
  return static_cast<std::uint16_t>(high << 8 | (n & 0xFF));
}

// The pattern shifted by `shift` entries, so that two images differ.
rom::EntryTable PatternTable(std::size_t shift) {
  rom::EntryTable table(kTableEntries);
  for (std::size_t n = 0; n < kTableEntries; ++n) table.Set(n, PatternWord((n + shift) % kTableEntries));
  return table;
}

testsupport::ImagePlan TablePlan(const rom::EntryTable& table) {
  testsupport::ImagePlan plan;
  for (int t = 0; t < rom::kSheetTiles; ++t) {
    for (int i = 0; i < 64; ++i) {
      const int x = i % 8, y = i / 8;
      plan.tiles[t][i] = static_cast<std::uint8_t>((t + x + 3 * y + x * y) % 8);
    }
  }
  for (std::size_t i = 0; i < plan.paletteWords.size(); ++i)
    plan.paletteWords[i] = static_cast<std::uint16_t>((i * 0x0C63 + 0x1234) & 0x7FFF);
  plan.blockLow = table.Low();
  plan.blockHigh = table.High();
  return plan;
}

// The image with the unshifted pattern, built once.
const rom::Bytes& PatternImage() {
  static const rom::Bytes image = testsupport::BuildImage(TablePlan(PatternTable(0)));
  return image;
}

class BlockWindowTest : public ::testing::Test {
 protected:
  BlockWindowTest() { dialogs.InstallIn(window); }

  // Loads the pattern image (built once) through the open dialog.
  QString LoadPattern() {
    const QString path = folder.Write("pattern.smc", PatternImage());
    dialogs.loadChoice = path;
    windowtest::Drive(window).action("loadRomAction")->trigger();
    return path;
  }

  void PressKeys(Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) QTest::keyClick(&window, key, modifiers);
  }

  // The picker set up to place `tile` mirrored as asked in `palette`.
  std::uint16_t ChooseInPicker(int tile, int palette, bool flipX, bool flipY) {
    picker::TilePicker* picker = window.picker();
    picker->selectedTile = tile;
    picker->flipXBox->setChecked(flipX);
    picker->flipYBox->setChecked(flipY);
    picker->paletteEdit->setText(QString::number(palette));
    return rom::PackTileEntryWord(picker->brush().entry);
  }

  const rom::EntryTable& table() const { return window.document().table(); }

  // The window shows, with the right numbers, the block at `start` as the
  // table holds it.
  void ExpectBlockShown(std::size_t start, const rom::EntryTable& expected) {
    EXPECT_EQ(window.blockStart(), start);
    EXPECT_EQ(windowtest::Drive(window).label("majorNumberLabel")->text(), QString::number(start / 256));
    EXPECT_EQ(windowtest::Drive(window).label("minorNumberLabel")->text(), QString::number(start % 256));
    EXPECT_TRUE(windowtest::ShowsTable(*windowtest::Drive(window).gridView("blockView"), expected, window.graphics()));
  }

  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  blockworks::BlockWindow window;
};

// The client area below the menu and the tool bar is 312 x 194: the block
// view at its top-left, the captions and numbers beside it, the status line
// at its bottom under all of them. The overview of all blocks stands to the right
// of the numbers and makes the window as large as it needs; hidden, the
// window is as it always was.
TEST_F(BlockWindowTest, KeepsItsPlaceSizeAndControls) {
  EXPECT_EQ(window.pos(), QPoint(388, 107)) << "where it opens when the screen has room";
  window.show();
  EXPECT_EQ(windowtest::Drive(window).gridView("blockView")->geometry(), QRect(0, 0, 48, 48));
  const int above = window.menuBar()->height() + windowtest::Find<QToolBar>(window, "toolBar")->height();
  EXPECT_EQ(window.centralWidget()->pos(), QPoint(0, above));
  EXPECT_EQ(window.statusBar()->geometry().bottom(), window.height() - 1);
  EXPECT_GE(window.statusBar()->y(),
            window.menuBar()->height() + windowtest::Drive(window).label("minorCaption")->geometry().bottom());
  EXPECT_EQ(windowtest::Drive(window).label("majorCaption")->pos(), QPoint(56, 0));
  EXPECT_EQ(windowtest::Drive(window).label("minorCaption")->pos(), QPoint(56, 16));
  EXPECT_EQ(windowtest::Drive(window).label("majorCaption")->text(), "Major Number");
  EXPECT_EQ(windowtest::Drive(window).label("minorCaption")->text(), "Minor Number");
  EXPECT_GE(windowtest::Drive(window).label("majorNumberLabel")->x(), 128);
  EXPECT_GT(windowtest::Drive(window).label("majorNumberLabel")->x(),
            windowtest::Drive(window).label("majorCaption")->geometry().right());
  EXPECT_EQ(windowtest::Drive(window).label("minorNumberLabel")->x(),
            windowtest::Drive(window).label("majorNumberLabel")->x());

  const QRect overview = windowtest::Find<blockworks::BlockOverview>(window, "overview")->geometry();
  EXPECT_EQ(overview.size(), QSize(256, 256));
  EXPECT_EQ(overview.top(), 0);
  EXPECT_GT(overview.left(), windowtest::Drive(window).label("majorNumberLabel")->geometry().right());
  EXPECT_EQ(window.width(), overview.right() + 1 + 8);
  EXPECT_GE(window.statusBar()->y(), window.menuBar()->height() + overview.bottom());

  windowtest::Drive(window).action("overviewAction")->trigger();
  EXPECT_FALSE(windowtest::Find<blockworks::BlockOverview>(window, "overview")->isVisible());
  EXPECT_EQ(window.size(), QSize(312, above + 194));
  windowtest::Drive(window).action("overviewAction")->trigger();
  EXPECT_TRUE(windowtest::Find<blockworks::BlockOverview>(window, "overview")->isVisible());
  EXPECT_EQ(window.width(), overview.right() + 1 + 8);
}

// The block view grows with the zoom; the labels keep beside it, the
// overview beside them at the same zoom while the screen has room.
TEST_F(BlockWindowTest, ZoomGrowsTheBlockViewAndTheWindow) {
  window.move(0, 0);
  window.show();
  const int captionsWidth = windowtest::Drive(window).label("majorCaption")->width();
  for (const int zoom : {2, 3, 8}) {
    SCOPED_TRACE(zoom);
    window.setViewZoom(zoom);
    const int box = std::max(48, 16 * zoom);
    EXPECT_EQ(windowtest::Drive(window).gridView("blockView")->geometry(), QRect(0, 0, box, box));
    EXPECT_EQ(windowtest::Drive(window).gridView("blockView")->contentSize(), QSize(16 * zoom, 16 * zoom));
    EXPECT_EQ(windowtest::Drive(window).label("majorCaption")->pos(), QPoint(box + 8, 0));
    EXPECT_EQ(windowtest::Drive(window).label("majorCaption")->width(), captionsWidth);
    EXPECT_GT(windowtest::Drive(window).label("majorNumberLabel")->x(),
              windowtest::Drive(window).label("majorCaption")->geometry().right());
    const int overviewZoom = windowtest::Find<blockworks::BlockOverview>(window, "overview")->zoom();
    EXPECT_GE(overviewZoom, 1);
    EXPECT_LE(overviewZoom, zoom);
    EXPECT_EQ(windowtest::Find<blockworks::BlockOverview>(window, "overview")->size(), QSize(256, 256) * overviewZoom);
    EXPECT_LE(window.geometry().right(), window.screen()->availableGeometry().right());
    EXPECT_LE(window.geometry().bottom(), window.screen()->availableGeometry().bottom());
    EXPECT_GE(window.statusBar()->y(),
              window.menuBar()->height() + windowtest::Drive(window).gridView("blockView")->geometry().bottom());
  }
  window.setViewZoom(2);
  EXPECT_EQ(windowtest::Find<blockworks::BlockOverview>(window, "overview")->zoom(), 2)
      << "the test screen has room for the overview at 2x";
}

TEST_F(BlockWindowTest, LoadShowsTheFirstBlockAndTheWholeTable) {
  const rom::EntryTable pattern = PatternTable(0);
  LoadPattern();
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
  EXPECT_TRUE(window.romLoaded());
  EXPECT_TRUE(window.picker()->isVisible());
  EXPECT_TRUE(table() == pattern);
  ExpectBlockShown(kFirstBlockEntry, pattern);
  // The pixel comparison above tells the quadrants apart.
  for (int q = 1; q < 4; ++q)
    EXPECT_NE(windowtest::CellPixels(windowtest::Drive(window).gridView("blockView")->canvas(), {q % 2, q / 2}),
              windowtest::CellPixels(windowtest::Drive(window).gridView("blockView")->canvas(), {0, 0}));
}

TEST_F(BlockWindowTest, KeysBrowseTheBlocksAndStopAtBothEnds) {
  struct Step {
    Qt::Key key;
    int times;
    Qt::KeyboardModifiers modifiers;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::size_t start;
  };
  const Case cases[] = {
      {"one Page Down", {{Qt::Key_PageDown, 1, Qt::NoModifier}}, 2308},
      {"64 Page Downs", {{Qt::Key_PageDown, 64, Qt::NoModifier}}, 2560},
      {"255 Page Downs reach the last block", {{Qt::Key_PageDown, 255, Qt::NoModifier}}, 3324},
      {"one more stays there", {{Qt::Key_PageDown, 256, Qt::NoModifier}}, 3324},
      {"Page Up on the first block", {{Qt::Key_PageUp, 1, Qt::NoModifier}}, 2304},
      {"back one block", {{Qt::Key_PageDown, 3, Qt::NoModifier}, {Qt::Key_PageUp, 1, Qt::NoModifier}}, 2312},
      {"Page Up from the last block",
       {{Qt::Key_PageDown, 300, Qt::NoModifier}, {Qt::Key_PageUp, 1, Qt::NoModifier}},
       3320},
      {"Shift with Page Down", {{Qt::Key_PageDown, 2, Qt::ShiftModifier}}, 2312},
      {"Ctrl with Page Down", {{Qt::Key_PageDown, 2, Qt::ControlModifier}}, 2312},
      {"Ctrl+Shift with Page Up",
       {{Qt::Key_PageDown, 2, Qt::NoModifier}, {Qt::Key_PageUp, 1, Qt::ControlModifier | Qt::ShiftModifier}},
       2308},
      {"End goes to the last block", {{Qt::Key_End, 1, Qt::NoModifier}}, 3324},
      {"Home comes back", {{Qt::Key_PageDown, 9, Qt::NoModifier}, {Qt::Key_Home, 1, Qt::NoModifier}}, 2304},
      {"Down and Right step on", {{Qt::Key_Down, 2, Qt::NoModifier}, {Qt::Key_Right, 3, Qt::NoModifier}}, 2324},
      {"Up and Left step back",
       {{Qt::Key_End, 1, Qt::NoModifier}, {Qt::Key_Up, 1, Qt::NoModifier}, {Qt::Key_Left, 2, Qt::NoModifier}},
       3312},
      {"Left on the first block", {{Qt::Key_Left, 1, Qt::NoModifier}}, 2304},
      {"Right on the last block", {{Qt::Key_End, 1, Qt::NoModifier}, {Qt::Key_Right, 1, Qt::NoModifier}}, 3324},
  };
  const rom::EntryTable pattern = PatternTable(0);
  LoadPattern();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.loadRomFile(dialogs.loadChoice);
    for (const Step& step : c.steps) PressKeys(step.key, step.times, step.modifiers);
    ExpectBlockShown(c.start, pattern);
  }
}

TEST_F(BlockWindowTest, OtherKeysLeaveTheBlockAlone) {
  const rom::EntryTable pattern = PatternTable(0);
  LoadPattern();
  PressKeys(Qt::Key_PageDown, 2);
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_A, Qt::Key_Insert, Qt::Key_Delete}) {
    PressKeys(key, 1);
    PressKeys(key, 1, Qt::ControlModifier);
  }
  ExpectBlockShown(2312, pattern);
}

// Away from the user steps back, like Page Up, over the block view and the
// overview alike; parts of a notch add up. Ctrl with the wheel zooms.
TEST_F(BlockWindowTest, TheWheelStepsLikeThePageKeys) {
  const rom::EntryTable pattern = PatternTable(0);
  LoadPattern();
  struct Turn {
    int delta;
    Qt::KeyboardModifiers modifiers;
    std::size_t start;
    int zoom;
  };
  const Turn turns[] = {
      {-120, Qt::NoModifier, 2308, 1},     {-240, Qt::NoModifier, 2316, 1}, {120, Qt::NoModifier, 2312, 1},
      {-60, Qt::NoModifier, 2312, 1},      {-60, Qt::NoModifier, 2316, 1},  {1200, Qt::NoModifier, 2304, 1},
      {120, Qt::ControlModifier, 2304, 2},
  };
  for (QWidget* surface : {windowtest::MouseSurface(windowtest::Drive(window).gridView("blockView")),
                           windowtest::MouseSurface(windowtest::Find<blockworks::BlockOverview>(window, "overview"))}) {
    window.setViewZoom(1);
    for (const Turn& turn : turns) {
      SCOPED_TRACE(testing::Message() << surface->objectName().toStdString() << " turned " << turn.delta);
      windowtest::Wheel(surface, {4, 4}, turn.delta, turn.modifiers);
      ExpectBlockShown(turn.start, pattern);
      EXPECT_EQ(window.viewZoom(), turn.zoom);
    }
  }
}

// The keys browse nothing before a load: the first block's numbers stay.
TEST_F(BlockWindowTest, TheKeysBrowseNothingBeforeALoad) {
  PressKeys(Qt::Key_PageDown, 3);
  PressKeys(Qt::Key_PageUp, 1);
  EXPECT_EQ(window.blockStart(), kFirstBlockEntry);
  EXPECT_EQ(windowtest::Drive(window).label("majorNumberLabel")->text(), "9");
  EXPECT_EQ(windowtest::Drive(window).label("minorNumberLabel")->text(), "0");
}

// The view's clicks act on the block shown, with the picker's brush; a
// group on the last block stays inside it.
TEST_F(BlockWindowTest, ClicksActOnTheBlockShown) {
  LoadPattern();
  PressKeys(Qt::Key_PageDown, 1);
  const std::uint16_t placed = ChooseInPicker(40, 6, true, false);
  Click(windowtest::Drive(window).gridView("blockView"), Qt::LeftButton, {15, 0});
  rom::EntryTable expected = PatternTable(0);
  expected.Set(2309, placed);
  EXPECT_TRUE(table() == expected);
  ExpectBlockShown(2308, expected);

  PressKeys(Qt::Key_PageDown, 300);
  window.picker()->paint2x2Box->setChecked(true);
  const std::uint16_t group = ChooseInPicker(300, 5, false, true);
  Click(windowtest::Drive(window).gridView("blockView"), Qt::LeftButton, {8, 0});
  expected.Set(3325, group);
  expected.Set(3327, group);
  EXPECT_TRUE(table() == expected);
  ExpectBlockShown(kLastBlockStart, expected);
}

TEST_F(BlockWindowTest, SaveAndReloadGiveBackTheEditedTable) {
  const QString path = LoadPattern();
  rom::EntryTable expected = PatternTable(0);
  const std::uint16_t first = ChooseInPicker(17, 7, true, true);
  Click(windowtest::Drive(window).gridView("blockView"), Qt::LeftButton, {8, 8});
  PressKeys(Qt::Key_PageDown, 255);
  window.picker()->paint2x2Box->setChecked(true);
  const std::uint16_t last = ChooseInPicker(511, 4, false, true);
  Click(windowtest::Drive(window).gridView("blockView"), Qt::LeftButton, {0, 0});
  expected.Set(kFirstBlockEntry + 3, first);
  for (std::size_t p = 3324; p <= 3327; ++p) expected.Set(p, last);
  ASSERT_TRUE(table() == expected);

  windowtest::Drive(window).action("saveAction")->trigger();
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
  EXPECT_EQ(window.blockStart(), kLastBlockStart) << "saving leaves the window alone";
  EXPECT_TRUE(table() == expected);

  const rom::Bytes saved = windowtest::ReadBytes(path);
  const std::int64_t low = rom::ReadPointer(saved, rom::BlockLowPointer, "low bytes");
  const std::int64_t high = rom::ReadPointer(saved, rom::BlockHighPointer, "high bytes");
  EXPECT_EQ(high, low + 3328);
  EXPECT_EQ(saved[rom::kBlockLowBankField], saved[rom::kBlockHighBankField]);

  blockworks::BlockWindow reloaded;
  ASSERT_TRUE(reloaded.loadRomFile(path));
  EXPECT_TRUE(reloaded.document().table() == expected);
}

// A refused image leaves the block shown, and its numbers, as they were.
TEST_F(BlockWindowTest, ARefusedLoadKeepsTheBlockShown) {
  LoadPattern();
  PressKeys(Qt::Key_PageDown, 1);
  rom::Bytes image = PatternImage();
  image[rom::kBlockHighBankField] = 0x7F;
  EXPECT_FALSE(window.loadRomFile(folder.Write("bad.smc", image)));
  EXPECT_EQ(dialogs.errors.size(), 1);
  ExpectBlockShown(2308, PatternTable(0));
}

TEST_F(BlockWindowTest, ASecondLoadReturnsToTheFirstBlock) {
  LoadPattern();
  PressKeys(Qt::Key_PageDown, 40);
  const rom::EntryTable other = PatternTable(5);
  const QString second = folder.Write("second.smc", testsupport::BuildImage(TablePlan(other)));
  ASSERT_TRUE(window.loadRomFile(second));
  EXPECT_TRUE(table() == other);
  ExpectBlockShown(kFirstBlockEntry, other);
}

}  // namespace
