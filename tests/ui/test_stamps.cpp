// Stamps from the picker's sheet and flipping the brush with X and Y, in
// both editors: the stamp a drag makes, what the sheet outlines meanwhile,
// what placing it writes, and the mirror boxes keeping up with the keys.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "blockworks/blockwindow.h"
#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "picker/tilesheetview.h"
#include "rom/stamp.h"
#include "rom/tileentry.h"
#include "windowtest.h"

namespace {

using windowtest::Click;
using windowtest::Drag;

// The sheet's pixel in the middle of tile (column, row), at 1x.
QPoint SheetTile(int column, int row) { return {8 * column + 4, 8 * row + 4}; }

// The words of a stamp of sheet tiles in palette 6, as the picker is set up
// below: `tiles` row by row.
rom::Stamp StampOf(int columns, int rows, std::vector<int> tiles, bool flipX = false, bool flipY = false) {
  std::vector<std::uint16_t> words;
  for (const int tile : tiles) {
    rom::TileEntry entry;
    entry.Tile = static_cast<std::uint16_t>(tile);
    entry.Palette = 6;
    entry.FlipX = flipX;
    entry.FlipY = flipY;
    words.push_back(rom::PackTileEntryWord(entry));
  }
  return {columns, rows, std::move(words)};
}

template <typename Window>
class StampTest : public ::testing::Test {
 protected:
  StampTest() {
    dialogs.InstallIn(window);
    window.show();
    EXPECT_TRUE(window.loadRomFile(folder.Write("image.smc", testsupport::SampleImage())));
    picker()->paletteEdit->setText("6");
  }
  picker::TilePicker* picker() { return window.picker(); }
  std::optional<rom::Stamp> stamp() { return picker()->brush().stamp; }
  void Trigger(const char* action) { windowtest::Drive(window).action(action)->trigger(); }

  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  Window window;
};

using MapStamps = StampTest<mapworks::MapWindow>;
using BlockStamps = StampTest<blockworks::BlockWindow>;

// The rectangle runs between the tiles pressed and let go over, whichever
// way the drag went, and stops at the sheet's edges; the stamp holds its
// tiles as the sheet arranges them.
TEST_F(MapStamps, ADragOverTheSheetMakesAStampOfItsTiles) {
  struct Case {
    const char* name;
    std::vector<QPoint> path;
    std::optional<rom::CellRect> tiles;  // none: a click
    rom::Stamp expected;
  };
  const Case cases[] = {
      {"down and right",
       {SheetTile(2, 1), SheetTile(3, 1), SheetTile(4, 2)},
       rom::CellRect{2, 1, 3, 2},
       StampOf(3, 2, {18, 19, 20, 34, 35, 36})},
      {"up and left",
       {SheetTile(4, 2), SheetTile(2, 1)},
       rom::CellRect{2, 1, 3, 2},
       StampOf(3, 2, {18, 19, 20, 34, 35, 36})},
      {"one column at the bottom",
       {SheetTile(0, 30), SheetTile(0, 31)},
       rom::CellRect{0, 30, 1, 2},
       StampOf(1, 2, {480, 496})},
      {"past the right edge", {SheetTile(14, 0), {128 + 40, 4}}, rom::CellRect{14, 0, 2, 1}, StampOf(2, 1, {14, 15})},
      {"back to one tile is a click", {SheetTile(5, 5), SheetTile(6, 5), SheetTile(5, 5)}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag(picker()->sheetView, c.path);
    if (!c.tiles) {
      EXPECT_FALSE(stamp());
      EXPECT_EQ(picker()->selectedTile, 85);
      EXPECT_EQ(picker()->sheetView->outlinedTiles(), (rom::CellRect{5, 5, 1, 1}));
      EXPECT_TRUE(picker()->paint2x2Box->isEnabled());
      continue;
    }
    EXPECT_EQ(stamp(), c.expected);
    EXPECT_EQ(picker()->sheetView->outlinedTiles(), c.tiles);
    EXPECT_FALSE(picker()->paint2x2Box->isEnabled()) << "a stamp is placed as it is";
  }
}

TEST_F(MapStamps, TheSheetOutlinesTheRectangleWhileDragging) {
  QWidget* sheet = picker()->sheetView;
  windowtest::SendMouse(sheet, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, SheetTile(3, 3));
  EXPECT_EQ(picker()->sheetView->outlinedTiles(), (rom::CellRect{3, 3, 1, 1}));
  windowtest::SendMouse(sheet, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, SheetTile(1, 5));
  EXPECT_EQ(picker()->sheetView->outlinedTiles(), (rom::CellRect{1, 3, 3, 3}));
  EXPECT_FALSE(stamp()) << "the stamp is made when the button is let go";
  windowtest::SendMouse(sheet, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, SheetTile(1, 5));
  EXPECT_EQ(picker()->sheetView->outlinedTiles(), (rom::CellRect{1, 3, 3, 3}));
  EXPECT_EQ(stamp(), StampOf(3, 3, {49, 50, 51, 65, 66, 67, 81, 82, 83}));

  // A click chooses one tile again, as does picking one up from the map.
  Click(sheet, Qt::LeftButton, SheetTile(7, 0));
  EXPECT_EQ(picker()->sheetView->outlinedTiles(), (rom::CellRect{7, 0, 1, 1}));
  EXPECT_FALSE(stamp());
  Drag(sheet, {SheetTile(1, 1), SheetTile(2, 2)});
  ASSERT_TRUE(stamp());
  Click(windowtest::Drive(window).gridView("mapView"), Qt::RightButton, {4, 4});
  EXPECT_FALSE(stamp());
  EXPECT_EQ(picker()->sheetView->outlinedTiles(),
            (rom::CellRect{picker()->selectedTile % 16, picker()->selectedTile / 16, 1, 1}));
}

// The picker's palette and mirrors reach every entry of the stamp; a click
// on the map puts it down with its top-left cell there, one undo step, and
// the hover shows its tiles first.
// At 8x the sheet scrolls: a drag held below it scrolls it and the
// rectangle grows over the tiles that come into view.
TEST_F(MapStamps, ADragHeldBelowTheZoomedSheetScrollsIt) {
  picker()->setSheetZoom(8);
  picker::TileSheetView* sheet = picker()->sheetView;
  const QPoint below(20, sheet->viewport()->height() + 30);
  QScrollBar* down = sheet->verticalScrollBar();
  const int top = down->value();
  const int firstRow = sheet->canvasPixelAt({20, 20}).y() / 8;
  windowtest::PressAndHoldUntil(sheet, {20, 20}, below, [&] { return down->value() >= top + 300; });
  EXPECT_GE(down->value(), top + 300);
  const QPoint shownBelow = sheet->canvasPixelAt(below);
  windowtest::SendMouse(sheet, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, below);
  ASSERT_TRUE(stamp());
  EXPECT_EQ(stamp()->Rows(), std::min(shownBelow.y() / 8, 31) - firstRow + 1);
}

TEST_F(MapStamps, AStampGoesDownInThePickersPaletteAndMirrors) {
  picker()->flipYBox->setChecked(true);
  Drag(picker()->sheetView, {SheetTile(8, 4), SheetTile(9, 5)});
  const rom::Stamp expected = StampOf(2, 2, {72, 73, 88, 89}, false, true);
  ASSERT_EQ(stamp(), expected);
  editor::GridView* map = windowtest::Drive(window).gridView("mapView");
  const QPoint at = map->viewportRectOf({8 * 30, 8 * 3, 8, 8}).center();
  windowtest::Hover(map, at);
  EXPECT_EQ(map->outlinedCells(), (std::vector<rom::GridCell>{{30, 3}, {31, 3}, {30, 4}, {31, 4}}));
  const rom::EntryTable before = window.document().table();
  Click(map, Qt::LeftButton, at);
  const rom::EntryTable& table = window.document().table();
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column)
      EXPECT_EQ(table.At(32 * (3 + row) + 30 + column), expected.At(column, row));
  EXPECT_EQ(table.At(32 * 3 + 29), before.At(32 * 3 + 29));
  EXPECT_EQ(windowtest::Drive(window).action("undoAction")->text(), "&Undo Place Stamp");
  Trigger("undoAction");
  EXPECT_EQ(window.document().table().At(32 * 3 + 30), before.At(32 * 3 + 30));
}

// X and Y mirror a 2 x 3 stamp as a whole, and the boxes follow the
// entries' flags; each key twice gives the stamp back.
TEST_F(MapStamps, XAndYFlipTheStampAsAWhole) {
  Drag(picker()->sheetView, {SheetTile(0, 0), SheetTile(1, 2)});
  const rom::Stamp original = StampOf(2, 3, {0, 1, 16, 17, 32, 33});
  ASSERT_EQ(stamp(), original);
  struct Step {
    Qt::Key key;
    rom::Stamp expected;
    bool flipX;
    bool flipY;
  };
  const Step steps[] = {
      {Qt::Key_X, StampOf(2, 3, {1, 0, 17, 16, 33, 32}, true, false), true, false},
      {Qt::Key_Y, StampOf(2, 3, {33, 32, 17, 16, 1, 0}, true, true), true, true},
      {Qt::Key_X, StampOf(2, 3, {32, 33, 16, 17, 0, 1}, false, true), false, true},
      {Qt::Key_Y, original, false, false},
  };
  QApplication::setActiveWindow(&window);
  for (const Step& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    QTest::keyClick(&window, step.key);
    EXPECT_EQ(stamp(), step.expected);
    EXPECT_EQ(picker()->flipXBox->isChecked(), step.flipX);
    EXPECT_EQ(picker()->flipYBox->isChecked(), step.flipY);
  }
  EXPECT_EQ(original.FlippedX(), steps[0].expected) << "the same as the stamp's own mirroring";
  EXPECT_EQ(original.FlippedX().FlippedY(), steps[1].expected);
}

// A single tile (or Paint 2 x 2) has no layout to mirror: the keys toggle
// its mirror flag and the box shows it.
TEST_F(BlockStamps, XAndYToggleASingleTilesMirrors) {
  Click(picker()->sheetView, Qt::LeftButton, SheetTile(3, 2));
  QApplication::setActiveWindow(&window);
  QTest::keyClick(&window, Qt::Key_X);
  EXPECT_TRUE(picker()->flipXBox->isChecked());
  EXPECT_FALSE(picker()->flipYBox->isChecked());
  EXPECT_TRUE(picker()->brush().entry.FlipX);
  QTest::keyClick(&window, Qt::Key_Y);
  QTest::keyClick(&window, Qt::Key_X);
  EXPECT_FALSE(picker()->brush().entry.FlipX);
  EXPECT_TRUE(picker()->brush().entry.FlipY);
  EXPECT_FALSE(stamp());

  editor::GridView* block = windowtest::Drive(window).gridView("blockView");
  Click(block, Qt::LeftButton, {12, 4});
  EXPECT_EQ(window.document().table().At(window.blockStart() + 1), StampOf(1, 1, {35}, false, true).At(0, 0));
}

// In the block editor a stamp is clipped to the block's 2 x 2 cells.
TEST_F(BlockStamps, AStampIsClippedToTheBlock) {
  Drag(picker()->sheetView, {SheetTile(4, 4), SheetTile(6, 6)});
  ASSERT_EQ(stamp(), StampOf(3, 3, {68, 69, 70, 84, 85, 86, 100, 101, 102}));
  Click(windowtest::Drive(window).gridView("blockView"), Qt::LeftButton, {12, 4});
  const std::size_t start = window.blockStart();
  const rom::Stamp placed = *stamp();
  EXPECT_EQ(window.document().table().At(start + 1), placed.At(0, 0));
  EXPECT_EQ(window.document().table().At(start + 3), placed.At(0, 1));
}

}  // namespace
