// The block editor's overview of all 256 blocks: it shows the table as the
// data layer's blocks picture does, follows edits and undo entry by entry,
// outlines the block shown, and a press on a block shows that block.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "blockworks/blockoverview.h"
#include "blockworks/blockwindow.h"
#include "editor/gridview.h"
#include "picker/tilepicker.h"
#include "rom/render.h"
#include "windowtest.h"

namespace {

using windowtest::Click;

class BlockOverviewTest : public ::testing::Test {
 protected:
  BlockOverviewTest() { dialogs.InstallIn(window); }

  // The assertion is fatal only to this helper; the test itself goes on after a failed load.
  void Load() { ASSERT_TRUE(window.loadRomFile(folder.Write("image.smc", testsupport::SampleImage()))); }
  // The overview shows exactly the blocks picture of the table as it is.
  ::testing::AssertionResult ShowsTheTable() const {
    // The expected picture is drawn anew from the current table, so an entry the overview failed
    // to redraw shows up as a differing pixel.
    const rom::PixelCanvas expected = rom::RenderBlocks(window.document().table(), window.graphics());
    const rom::PixelCanvas& shown = windowtest::Find<blockworks::BlockOverview>(window, "overview")->canvas();
    // Stops at the first difference and names its block. Blocks are 16 pixels square, 16 to a row,
    // and the integer division must come before the multiplication: pixel 35,20 lies in row 1,
    // column 2, which is block 18.
    for (int y = 0; y < expected.Height(); ++y)
      for (int x = 0; x < expected.Width(); ++x)
        if (shown.Pixel(x, y) != expected.Pixel(x, y))
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " of block " << (y / 16 * 16 + x / 16);
    return ::testing::AssertionSuccess();
  }
  // Where block `block` lies in the overview's viewport.
  QRect BlockOnScreen(int block) const {
    // Block 37 is in column 5, row 2, so its canvas square starts at 80,32; the view then turns
    // that into viewport coordinates at its zoom.
    return windowtest::Find<blockworks::BlockOverview>(window, "overview")
        ->viewportRectOf({16 * (block % 16), 16 * (block / 16), 16, 16});
  }
  // The viewport pixel showing pixel `within` (0..15) of block `block`.
  QPoint PixelOfBlock(int block, QPoint within) const {
    // Asks for a 1 x 1 canvas square, which covers several viewport pixels when zoomed, and takes
    // its top-left one.
    return windowtest::Find<blockworks::BlockOverview>(window, "overview")
        ->viewportRectOf({QPoint(16 * (block % 16), 16 * (block / 16)) + within, QSize(1, 1)})
        .topLeft();
  }

  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  blockworks::BlockWindow window;
};

TEST_F(BlockOverviewTest, FollowsLoadsEditsAndUndo) {
  EXPECT_TRUE(ShowsTheTable()) << "before a load";
  Load();
  EXPECT_TRUE(ShowsTheTable());
  picker::TilePicker* picker = window.picker();
  picker->selectedTile = 300;
  picker->paletteEdit->setText("5");
  // Two kinds of edit follow, on different blocks: a 2x2 group on the last block, then a drag over
  // three cells of the first.
  picker->paint2x2Box->setChecked(true);
  QTest::keyClick(&window, Qt::Key_End);
  Click(windowtest::Drive(window).gridView("blockView"), Qt::LeftButton, {0, 0});
  QTest::keyClick(&window, Qt::Key_Home);
  picker->paint2x2Box->setChecked(false);
  windowtest::Drag(windowtest::Drive(window).gridView("blockView"), {{4, 4}, {12, 4}, {12, 12}});
  EXPECT_TRUE(ShowsTheTable());
  windowtest::Drive(window).action("undoAction")->trigger();
  EXPECT_TRUE(ShowsTheTable());
  windowtest::Drive(window).action("undoAction")->trigger();
  EXPECT_TRUE(ShowsTheTable());
  // Home had moved the window to block 0. The first undo took back the whole drag there, and the
  // second reached the group on block 255 and moved the window to it.
  EXPECT_EQ(windowtest::Find<blockworks::BlockOverview>(window, "overview")->currentBlock(), 255)
      << "undo shows the block it changes";
  windowtest::Drive(window).action("redoAction")->trigger();
  EXPECT_TRUE(ShowsTheTable());
}

TEST_F(BlockOverviewTest, APressShowsThatBlockAndTheBlockShownIsOutlined) {
  Load();
  // Moved to the corner so the screen has room for the overview at 2x; otherwise it could get a
  // smaller zoom than asked for.
  window.move(0, 0);
  window.show();
  window.setViewZoom(2);
  ASSERT_EQ(windowtest::Find<blockworks::BlockOverview>(window, "overview")->zoom(), 2);
  EXPECT_EQ(windowtest::Find<blockworks::BlockOverview>(window, "overview")->currentBlock(), 0);
  struct Case {
    int block;
    QPoint within;  // the pixel of the block pressed
  };
  // Block 0 comes last because it is the one shown at the start, so each press has to change the
  // block. Odd blocks are pressed with the left button and even ones with the right, and the
  // points include corners, where an error of one pixel would hit a neighbour.
  for (const Case& c : {Case{37, {0, 0}}, Case{255, {15, 15}}, Case{16, {10, 1}}, Case{0, {3, 15}}}) {
    SCOPED_TRACE(c.block);
    Click(windowtest::Find<blockworks::BlockOverview>(window, "overview"),
          c.block % 2 ? Qt::LeftButton : Qt::RightButton, PixelOfBlock(c.block, c.within));
    // A block has 4 entries and the first starts at 2304, so block 37 starts at 2304 + 148 = 2452,
    // shown as major 9 and minor 148.
    const std::size_t start = rom::kFirstBlockEntry + 4 * static_cast<std::size_t>(c.block);
    EXPECT_EQ(window.blockStart(), start);
    EXPECT_EQ(windowtest::Drive(window).label("majorNumberLabel")->text(), QString::number(start / 256));
    EXPECT_EQ(windowtest::Drive(window).label("minorNumberLabel")->text(), QString::number(start % 256));
    EXPECT_EQ(windowtest::Find<blockworks::BlockOverview>(window, "overview")->currentBlock(), c.block);
  }
  // The last press showed block 0, so one step on is block 1.
  QTest::keyClick(&window, Qt::Key_PageDown);
  EXPECT_EQ(windowtest::Find<blockworks::BlockOverview>(window, "overview")->currentBlock(), 1);

  // The outline rings the current block on screen; the canvas keeps the
  // block's own pixels.
  const QImage shown = windowtest::Find<blockworks::BlockOverview>(window, "overview")
                           ->viewport()
                           ->grab()
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  const QRect ring = BlockOnScreen(1);
  // The outline is white on the outermost pixel and black just inside it, measured in screen
  // pixels.
  EXPECT_EQ(shown.pixel(ring.topLeft()), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(ring.topLeft() + QPoint(1, 1)), qRgb(0, 0, 0));
  // Maps the screen point back to a canvas pixel, which makes the comparison independent of the
  // zoom. The high byte is filled in below because QImage reports its RGB32 pixels as opaque.
  const QPoint middle = windowtest::Find<blockworks::BlockOverview>(window, "overview")->canvasPixelAt(ring.center());
  EXPECT_EQ(
      shown.pixel(ring.center()),
      0xFF000000u |
          windowtest::Find<blockworks::BlockOverview>(window, "overview")->canvas().Pixel(middle.x(), middle.y()));
  EXPECT_TRUE(ShowsTheTable());
}

TEST_F(BlockOverviewTest, APressBeforeALoadShowsNothingNew) {
  // With an image loaded this press would show block 40, starting at entry 2304 + 160 = 2464;
  // before a load the window must stay on block 0.
  Click(windowtest::Find<blockworks::BlockOverview>(window, "overview"), Qt::LeftButton, BlockOnScreen(40).center());
  EXPECT_EQ(window.blockStart(), rom::kFirstBlockEntry);
  EXPECT_EQ(windowtest::Find<blockworks::BlockOverview>(window, "overview")->currentBlock(), 0);
}

}  // namespace
