// Finding one's way on the map: the overview of the whole map beside the
// view, Home and End, and Edit > Go to Cell.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <tuple>

#include "editor/gotocelldialog.h"
#include "editor/gridview.h"
#include "mapworks/mapoverview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "windowtest.h"

namespace {

using windowtest::Click;

// Drives a real map window, shown and loaded with a sample image before each test, through its
// actions, mouse events and keys. The checks tie together three things that must agree: the
// scrolled grid view, the overview panel's mark and picture, and the document's entry table.
// Expected colours are worked out from the table, and expected positions from the map's 32
// columns, 256 rows and 8-pixel cells. Entry numbers are 32 * row + column throughout.
class MapNavigation : public ::testing::Test {
 protected:
  MapNavigation() {
    dialogs.InstallIn(window);
    window.show();
    EXPECT_TRUE(window.loadRomFile(folder.Write("image.smc", testsupport::SampleImage())));
  }
  // The overview's picture is each tile averaged into 2 x 2 pixels.
  ::testing::AssertionResult OverviewShowsEntry(rom::GridCell cell) {
    rom::PixelCanvas tile(8, 8);
    // Drawn afresh from the entry the table holds now, so the expectation does not depend on
    // anything the overview has cached.
    rom::DrawTileEntry(tile, 0, 0, rom::UnpackTileEntry(window.document().table().At(32 * cell.row + cell.column)),
                       window.graphics());
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        // One sum each for red, green and blue. Each overview pixel covers a 4 x 4 quarter of the
        // tile, so 16 pixels are added up.
        std::uint32_t sums[3] = {0, 0, 0};
        for (int dy = 0; dy < 4; ++dy)
          for (int dx = 0; dx < 4; ++dx)
            for (int c = 0; c < 3; ++c) sums[c] += tile.Pixel(4 * x + dx, 4 * y + dy) >> (16 - 8 * c) & 0xFF;
        // The division drops the remainder: a channel sum of 40 gives 2, not 3. The comparison is
        // exact, so the picture must round the same way.
        const std::uint32_t expected = (sums[0] / 16) << 16 | (sums[1] / 16) << 8 | sums[2] / 16;
        const std::uint32_t shown = windowtest::Find<mapworks::MapOverview>(window, "overview")
                                        ->picture()
                                        .Pixel(2 * cell.column + x, 2 * cell.row + y);
        if (shown != expected)
          return ::testing::AssertionFailure()
                 << std::hex << shown << " instead of " << expected << " at " << x << "," << y;
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Members are destroyed in reverse order, so the window goes first, while the dialogs installed
  // in it and the image's folder still exist.
  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  mapworks::MapWindow window;
};

// Shown by default where the screen has room, beside the view; hidden from
// the View menu, the window is as narrow as it always was.
TEST_F(MapNavigation, TheOverviewStandsBesideTheMapAndCanBeHidden) {
  ASSERT_TRUE(windowtest::Drive(window).action("overviewAction")->isChecked());
  EXPECT_TRUE(windowtest::Find<mapworks::MapOverview>(window, "overview")->isVisible());
  EXPECT_EQ(window.width(), 280 + mapworks::MapOverview::kPanelWidth);
  // QRect::right() is the last column inside the rectangle, so one more is the first column beside
  // it: the panel touches the view without gap or overlap.
  EXPECT_EQ(windowtest::Find<mapworks::MapOverview>(window, "overview")->x(),
            windowtest::Drive(window).gridView("mapView")->geometry().right() + 1);
  windowtest::Drive(window).action("overviewAction")->trigger();
  EXPECT_FALSE(windowtest::Find<mapworks::MapOverview>(window, "overview")->isVisible());
  EXPECT_EQ(window.width(), 280);
  // A second window, made after the first one's panel was hidden, has to pick the choice up by
  // itself; it needs no image for that.
  mapworks::MapWindow next;
  EXPECT_FALSE(windowtest::Drive(next).action("overviewAction")->isChecked()) << "remembered";
}

// The mark follows the view; a click or a drag on the overview centres the
// view on that part of the map.
TEST_F(MapNavigation, AClickOrADragOnTheOverviewMovesTheView) {
  mapworks::MapOverview& overview = *windowtest::Find<mapworks::MapOverview>(window, "overview");
  EXPECT_EQ(overview.shownArea(), windowtest::Drive(window).gridView("mapView")->shownCanvasRect());
  const QRect picture = overview.pictureRect();
  // Three quarters down is far enough from both ends for the view to be centred there without the
  // scroll range stopping it.
  const QPoint lower(picture.center().x(), picture.top() + picture.height() * 3 / 4);
  Click(&overview, Qt::LeftButton, lower);
  const QPoint target = overview.mapPixelAt(lower);
  // The map is 256 * 8 = 2048 pixels tall and three quarters of that is 1536; the tolerance
  // absorbs the rounding from panel to map pixels.
  EXPECT_NEAR(target.y(), 1536, 8);
  const QRect shown = windowtest::Drive(window).gridView("mapView")->shownCanvasRect();
  EXPECT_NEAR(shown.center().y(), target.y(), 2);
  EXPECT_EQ(overview.shownArea(), shown);
  EXPECT_TRUE(overview.panelRectOf(shown).contains(lower));

  // A drag as Qt reports it: the move carries no button of its own, only the left one as still
  // held.
  windowtest::SendMouse(&overview, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, lower);
  windowtest::SendMouse(&overview, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {lower.x(), picture.top()});
  windowtest::SendMouse(&overview, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {lower.x(), 0});
  // Centring on the top edge would need a negative scroll position, so the bar stops at 0.
  EXPECT_EQ(windowtest::Drive(window).gridView("mapView")->verticalScrollBar()->value(), 0) << "dragged to the top";
}

TEST_F(MapNavigation, TheOverviewFollowsEditsAndUndo) {
  const rom::GridCell cell{5, 40};
  // Scrolls entry 1285 into view first; the click below needs the cell's rectangle to lie inside
  // the viewport.
  window.goToEntry(32 * 40 + 5);
  const QRect place = windowtest::Drive(window).gridView("mapView")->viewportRectOf({8 * 5, 8 * 40, 8, 8});
  window.picker()->selectedTile = 300;
  window.picker()->paletteEdit->setText("5");
  // Held by value, so the later edit cannot change it.
  const rom::PixelCanvas before = windowtest::Find<mapworks::MapOverview>(window, "overview")->picture();
  Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, place.center());
  // The low ten bits of an entry are its tile number. Without this check a click that placed
  // nothing would still pass the next line.
  ASSERT_EQ(window.document().table().At(32 * 40 + 5) & 0x3FF, 300);
  EXPECT_TRUE(OverviewShowsEntry(cell));
  windowtest::Drive(window).action("undoAction")->trigger();
  EXPECT_TRUE(OverviewShowsEntry(cell));
  // Pixel (10, 80) is the cell's top-left one, 2 * 5 and 2 * 40. The check above only compares the
  // picture with the table; this one shows that the old colour really came back.
  EXPECT_EQ(windowtest::Find<mapworks::MapOverview>(window, "overview")->picture().Pixel(10, 80), before.Pixel(10, 80));
  // The first and last cells, far from the edit, must still match their entries.
  for (const rom::GridCell other : {rom::GridCell{0, 0}, rom::GridCell{31, 255}})
    EXPECT_TRUE(OverviewShowsEntry(other));
}

TEST_F(MapNavigation, HomeAndEndGoToTheTopAndTheBottom) {
  QScrollBar* bar = windowtest::Drive(window).gridView("mapView")->verticalScrollBar();
  // With nothing to scroll, Home and End would both expect 0 and prove nothing.
  ASSERT_GT(bar->maximum(), 0);
  // Qt matches a window's shortcuts only while that window is active.
  QApplication::setActiveWindow(&window);
  // End and Home alternate so that each key has to move the bar; one that does nothing leaves the
  // previous value and fails.
  for (const auto& [key, modifiers, value] :
       {std::tuple{Qt::Key_End, Qt::NoModifier, bar->maximum()}, std::tuple{Qt::Key_Home, Qt::NoModifier, 0},
        std::tuple{Qt::Key_End, Qt::ControlModifier, bar->maximum()},
        std::tuple{Qt::Key_Home, Qt::ControlModifier, 0}}) {
    QTest::keyClick(&window, key, modifiers);
    EXPECT_EQ(bar->value(), value) << QKeySequence(key | modifiers).toString().toStdString();
  }
}

// The column and row and the entry number stay in step; the cell chosen is
// centred and outlined for a moment.
TEST_F(MapNavigation, GoToCellShowsTheCellAskedFor) {
  editor::GoToCellDialog dialog(32, 256, 0);
  // 6405 = 200 * 32 + 5, hence row 200 and column 5. The way back is checked with the last cell,
  // 255 * 32 + 31 = 8191.
  dialog.entryBox->setValue(6405);
  EXPECT_EQ(dialog.columnBox->value(), 5);
  EXPECT_EQ(dialog.rowBox->value(), 200);
  dialog.columnBox->setValue(31);
  dialog.rowBox->setValue(255);
  EXPECT_EQ(dialog.entry(), 8191u);

  // Queued before the action is triggered, because the trigger does not return while the modal
  // dialog is open; the dialog's own event loop runs this. The ASSERT inside leaves only the
  // lambda, not the test.
  QTimer::singleShot(0, &window, [] {
    auto* asked = qobject_cast<editor::GoToCellDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(asked, nullptr);
    asked->columnBox->setValue(7);
    asked->rowBox->setValue(180);
    asked->accept();
  });
  windowtest::Drive(window).action("goToCellAction")->trigger();
  const QRect shown = windowtest::Drive(window).gridView("mapView")->shownCanvasRect();
  EXPECT_TRUE(shown.contains(QRect(8 * 7, 8 * 180, 8, 8)));
  // Row 180 starts at pixel 1440, so the middle of the cell is 1444.
  EXPECT_NEAR(shown.center().y(), 8 * 180 + 4, 2);
  ASSERT_TRUE(windowtest::Drive(window).gridView("mapView")->shownCell().has_value());
  EXPECT_EQ(*windowtest::Drive(window).gridView("mapView")->shownCell(), (rom::GridCell{7, 180}));
  // Keeps events running and stops as soon as the outline is gone; three times its duration leaves
  // room for a slow machine.
  QTRY_VERIFY_WITH_TIMEOUT(!windowtest::Drive(window).gridView("mapView")->shownCell().has_value(),
                           3 * editor::GridView::kShownCellMilliseconds);
}

}  // namespace
