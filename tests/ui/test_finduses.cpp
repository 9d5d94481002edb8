// Edit > Find Uses of Tile in both editors: what is marked and counted, F3
// and Shift+F3 going from use to use across the table and wrapping, the
// marks following edits and undo, Escape, and the picker's tooltip.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "blockworks/blockwindow.h"
#include "editor/finduses.h"
#include "editor/gridview.h"
#include "mapworks/mapoverview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "picker/tilesheetview.h"
#include "rom/blocks.h"
#include "rom/cellsearch.h"
#include "rom/stamp.h"
#include "rom/tileentry.h"
#include "windowtest.h"

namespace {

using windowtest::Click;

rom::EntryWrite Use(std::size_t position, int tile, std::uint16_t highBits) {
  return {position, static_cast<std::uint16_t>(highBits | tile)};
}

template <typename Window>
class FindUsesTest : public ::testing::Test {
 protected:
  FindUsesTest() {
    dialogs.InstallIn(window);
    window.show();
    EXPECT_TRUE(window.loadRomFile(folder.Write("image.smc", testsupport::SampleImage())));
    QApplication::setActiveWindow(&window);
  }
  // A tile of the sheet no entry of the table uses yet, chosen in the
  // picker, and put at `positions` in different palettes and mirrors.
  void PlaceUses(const std::vector<std::size_t>& positions) {
    const std::vector<std::size_t> shown = window.shownEntries();
    tile = 0;
    while (!rom::EntriesUsingTile(window.document().table(), shown, tile).empty()) ++tile;
    ASSERT_LT(tile, rom::kEntryTileNumbers);
    const std::uint16_t looks[] = {0x0000, rom::kFlipXBit | 0x0400, rom::kFlipYBit | rom::kPriorityBit, 0x1C00};
    std::vector<rom::EntryWrite> writes;
    for (std::size_t i = 0; i < positions.size(); ++i) writes.push_back(Use(positions[i], tile, looks[i % 4]));
    // Another tile number in every other bit, which is no use.
    writes.push_back(Use(positions.back() + 1, tile ^ 0x200, 0));
    window.document().edit(QStringLiteral("Set Up"), writes);
    // The sample's blocks use every tile of the sheet.
    if (tile < rom::kSheetTiles)
      Click(window.picker()->sheetView, Qt::LeftButton, {8 * (tile % 16) + 4, 8 * (tile / 16) + 4});
    else
      window.picker()->selectedTile = tile;
    ASSERT_EQ(window.picker()->selectedTile, tile);
  }
  std::string Label() {
    const QLabel* label = windowtest::Drive(window).label("usesLabel");
    return label->isVisibleTo(&window) ? label->text().toStdString() : std::string();
  }
  std::string Tile(const char* rest) { return "tile " + std::to_string(tile) + ": " + rest; }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&window, key, modifiers); }

  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  Window window;
  int tile = 0;
};

using MapFindUses = FindUsesTest<mapworks::MapWindow>;
using BlockFindUses = FindUsesTest<blockworks::BlockWindow>;

// F3 goes down the map row by row from the top, wrapping to the first after
// the last; Shift+F3 goes back up. Each use is scrolled into view.
TEST_F(MapFindUses, F3GoesFromUseToUseAcrossTheMapAndWraps) {
  const std::vector<std::size_t> uses{3, 32 * 10 + 31, 32 * 200, 32 * 255 + 5};
  PlaceUses(uses);
  EXPECT_EQ(Label(), std::string());
  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Label(), Tile("4 cells"));
  editor::GridView* map = windowtest::Drive(window).gridView("mapView");
  EXPECT_EQ(map->markedEntries(), uses);
  EXPECT_EQ(windowtest::Find<mapworks::MapOverview>(window, "overview")->markedEntries(), uses);

  struct Step {
    Qt::KeyboardModifiers modifiers;
    std::size_t use;
    const char* label;
  };
  const Step steps[] = {
      {Qt::NoModifier, uses[0], "1 of 4 cells"},
      {Qt::NoModifier, uses[1], "2 of 4 cells"},
      {Qt::NoModifier, uses[2], "3 of 4 cells"},
      {Qt::NoModifier, uses[3], "4 of 4 cells"},
      {Qt::NoModifier, uses[0], "1 of 4 cells, wrapped to the first"},
      {Qt::ShiftModifier, uses[3], "4 of 4 cells, wrapped to the last"},
      {Qt::ShiftModifier, uses[2], "3 of 4 cells"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    Key(Qt::Key_F3, step.modifiers);
    EXPECT_EQ(Label(), Tile(step.label));
    EXPECT_EQ(window.findUses().current(), step.use);
    const rom::GridCell cell{static_cast<int>(step.use % 32), static_cast<int>(step.use / 32)};
    EXPECT_EQ(map->shownCell(), cell);
    EXPECT_TRUE(map->shownCanvasRect().contains(QPoint(8 * cell.column + 4, 8 * cell.row + 4))) << "scrolled into view";
  }

  Key(Qt::Key_Escape);
  EXPECT_EQ(Label(), std::string());
  EXPECT_TRUE(map->markedEntries().empty());
  EXPECT_TRUE(windowtest::Find<mapworks::MapOverview>(window, "overview")->markedEntries().empty());
}

// A cell painted with the tile gains a mark and its place in the order; a
// use painted over loses it; undo gives both back.
TEST_F(MapFindUses, TheMarksFollowEditsAndUndo) {
  const std::vector<std::size_t> uses{32 * 2 + 2, 32 * 90};
  PlaceUses(uses);
  Key(Qt::Key_F, Qt::ControlModifier);
  Key(Qt::Key_F3);
  ASSERT_EQ(Label(), Tile("1 of 2 cells"));
  editor::GridView* map = windowtest::Drive(window).gridView("mapView");
  map->verticalScrollBar()->setValue(0);

  // The picker's tile painted at (6, 4), between the two.
  Click(map, Qt::LeftButton, map->viewportRectOf({8 * 6, 8 * 4, 8, 8}).center());
  EXPECT_EQ(Label(), Tile("1 of 3 cells"));
  EXPECT_EQ(map->markedEntries(), (std::vector<std::size_t>{uses[0], 32 * 4 + 6, uses[1]}));
  Key(Qt::Key_F3);
  EXPECT_EQ(window.findUses().current(), 32u * 4 + 6);

  // Another tile over the first use.
  Click(window.picker()->sheetView, Qt::LeftButton, {8 * ((tile + 1) % 16) + 4, 8 * ((tile + 1) / 16) + 4});
  map->verticalScrollBar()->setValue(0);
  Click(map, Qt::LeftButton, map->viewportRectOf({8 * 2, 8 * 2, 8, 8}).center());
  EXPECT_EQ(Label(), Tile("1 of 2 cells"));
  EXPECT_EQ(map->markedEntries(), (std::vector<std::size_t>{32 * 4 + 6, uses[1]}));

  windowtest::Drive(window).action("undoAction")->trigger();
  windowtest::Drive(window).action("undoAction")->trigger();
  EXPECT_EQ(map->markedEntries(), uses);
  EXPECT_EQ(Label(), Tile("2 cells")) << "the use gone to was undone";
  Key(Qt::Key_F3);
  EXPECT_EQ(window.findUses().current(), uses[1]) << "on from where it was";

  // A load starts afresh.
  dialogs.confirmAnswer = true;
  windowtest::Drive(window).action("reloadAction")->trigger();
  EXPECT_EQ(Label(), std::string());
  EXPECT_TRUE(map->markedEntries().empty());
}

// Without a search F3 starts one; a tile nobody uses says so and goes
// nowhere.
TEST_F(MapFindUses, F3WithoutASearchStartsOne) {
  PlaceUses({32 * 7 + 7});
  Key(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(Label(), Tile("1 of 1 cell"));
  Key(Qt::Key_Escape);
  tile = rom::kEntryTileNumbers - 1;
  ASSERT_TRUE(rom::EntriesUsingTile(window.document().table(), window.shownEntries(), tile).empty());
  window.picker()->selectedTile = tile;
  Key(Qt::Key_F3);
  EXPECT_EQ(Label(), Tile("no cells"));
  EXPECT_FALSE(window.findUses().current());
}

// The picker's tooltip counts the uses in the table as it is now.
TEST_F(MapFindUses, ThePickersTooltipCountsTheUses) {
  PlaceUses({10, 20, 30});
  const auto tip = window.picker()->sheetView->toolTipFor;
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip(tile), QStringLiteral("Tile %1: used in 3 cells").arg(tile));
  window.document().edit(QStringLiteral("One Less"), {{20, 0x0000}});
  EXPECT_EQ(tip(tile), QStringLiteral("Tile %1: used in 2 cells").arg(tile));
  window.document().edit(QStringLiteral("One"), {{10, 0x0000}, {30, 0x0000}, {40, static_cast<std::uint16_t>(tile)}});
  EXPECT_EQ(tip(tile), QStringLiteral("Tile %1: used in 1 cell").arg(tile));
}

// In the block editor the search covers every block's quadrants: F3 shows
// the next block holding the tile and rings the quadrant; the overview
// tints every quadrant found.
TEST_F(BlockFindUses, F3StepsThroughTheBlocksHoldingTheTile) {
  const std::vector<std::size_t> uses{rom::BlockStart(3) + 2, rom::BlockStart(3) + 3, rom::BlockStart(200)};
  PlaceUses(uses);
  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Label(), Tile("3 cells"));
  editor::GridView* block = windowtest::Drive(window).gridView("blockView");
  EXPECT_EQ(block->markedEntries(), uses);
  struct Step {
    std::size_t use;
    rom::GridCell quadrant;
    const char* label;
  };
  const Step steps[] = {
      {uses[0], {0, 1}, "1 of 3 cells"},
      {uses[1], {1, 1}, "2 of 3 cells"},
      {uses[2], {0, 0}, "3 of 3 cells"},
      {uses[0], {0, 1}, "1 of 3 cells, wrapped to the first"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    Key(Qt::Key_F3);
    EXPECT_EQ(Label(), Tile(step.label));
    EXPECT_EQ(window.blockStart(), rom::BlockStart(*rom::BlockOf(step.use)));
    EXPECT_EQ(block->shownCell(), step.quadrant);
  }
  // Browsing to another block keeps the marks.
  Key(Qt::Key_PageDown);
  EXPECT_EQ(block->markedEntries(), uses);
  Key(Qt::Key_Escape);
  EXPECT_TRUE(block->markedEntries().empty());
}

}  // namespace
