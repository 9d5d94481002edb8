// Every window opens inside the available area of its screen: where the
// designed place and size fit they are kept, otherwise the window moves,
// and shrinks only as far as it must. ctest runs these tests on screens of
// 1280 x 800 and 1600 x 1000 and at a scale factor of 2 as well.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "blockworks/blockwindow.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "picker/tilesheetview.h"
#include "ui/screenroom.h"
#include "windowtest.h"

namespace {

TEST(ScreenFit, AFrameMovesJustEnoughAndShrinksOnlyWhereItMust) {
  const QRect area(0, 30, 1280, 770);  // a panel takes the screen's top 30 pixels
  struct Case {
    const char* what;
    QRect frame;
    QRect fitted;
  };
  const Case cases[] = {
      {"fits", {388, 108, 288, 600}, {388, 108, 288, 600}},
      {"fits exactly", {0, 30, 1280, 770}, {0, 30, 1280, 770}},
      {"below the bottom", {388, 108, 288, 889}, {388, 30, 288, 770}},
      {"a little low", {388, 150, 288, 700}, {388, 100, 288, 700}},
      {"right of the edge", {1200, 108, 200, 300}, {1080, 108, 200, 300}},
      {"above and left", {-50, 0, 200, 300}, {0, 30, 200, 300}},
      {"larger both ways", {10, 10, 2000, 2000}, {0, 30, 1280, 770}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ui::FitInside(c.frame, area), c.fitted);
  }
}

QRect DesignedFrame(const QWidget& window) {
  const QMargins frame = ui::FrameMargins(&window);
  return {window.pos(), window.size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom())};
}

// Shows a window and checks that it lies on the screen, where it was meant
// to stand if it fits there, otherwise moved and shrunk just enough.
::testing::AssertionResult OpensOnScreen(QWidget& window) {
  window.winId();  // framed as the platform frames windows
  const QRect designed = DesignedFrame(window);
  const QRect area = ui::ScreenArea(&window);
  window.show();
  QApplication::processEvents();
  const QRect shown = window.frameGeometry();
  if (!area.contains(shown))
    return ::testing::AssertionFailure() << "frame " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                         << shown.height() << " leaves the screen's " << area.width() << "x"
                                         << area.height();
  if (shown != ui::FitInside(designed, area))
    return ::testing::AssertionFailure() << "moved or shrunk more than it must: at " << shown.x() << "," << shown.y()
                                         << " " << shown.width() << "x" << shown.height();
  return ::testing::AssertionSuccess();
}

// Whether a child lies wholly inside its window's client area.
bool InsideWindow(const QWidget* child) {
  const QRect inWindow(child->mapTo(child->window(), QPoint(0, 0)), child->size());
  return child->window()->rect().contains(inWindow);
}

class WindowsOnScreen : public ::testing::Test {
 protected:
  QString Image() { return folder.Write("image.smc", testsupport::SampleImage()); }
  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
};

// The map window's status bar and horizontal scroll bar stay on screen.
TEST_F(WindowsOnScreen, TheMapWindowAndItsPicker) {
  mapworks::MapWindow window;
  dialogs.InstallIn(window);
  ASSERT_TRUE(OpensOnScreen(window));
  EXPECT_TRUE(InsideWindow(window.statusBar()));
  EXPECT_TRUE(InsideWindow(windowtest::Drive(window).gridView("mapView")->horizontalScrollBar()) ||
              !windowtest::Drive(window).gridView("mapView")->horizontalScrollBar()->isVisible());
  ASSERT_TRUE(window.loadRomFile(Image()));
  picker::TilePicker& picker = *window.picker();
  QApplication::processEvents();
  EXPECT_TRUE(ui::ScreenArea(&picker).contains(picker.frameGeometry()));
  EXPECT_TRUE(InsideWindow(picker.statusLine)) << "the controls below the sheet stay in the window";
  EXPECT_TRUE(InsideWindow(picker.paletteEdit));
}

TEST_F(WindowsOnScreen, TheBlockWindow) {
  blockworks::BlockWindow window;
  dialogs.InstallIn(window);
  ASSERT_TRUE(OpensOnScreen(window));
  EXPECT_TRUE(InsideWindow(window.statusBar()));
}

// A file dialog at its own size, and one made too large and placed off
// the screen, both open on it.
TEST_F(WindowsOnScreen, Dialogs) {
  mapworks::MapWindow window;
  window.show();
  for (const bool oversized : {false, true}) {
    SCOPED_TRACE(oversized ? "oversized" : "its own size");
    QFileDialog dialog(&window, "Select Rom");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (oversized) {
      dialog.resize(3000, 3000);
      dialog.move(-100, -100);
    }
    QRect shown;
    QTimer::singleShot(100, &dialog, [&] {
      shown = dialog.frameGeometry();
      dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(ui::ScreenArea(&dialog).contains(shown));
  }
}

}  // namespace
