// The map editor's main window on complete synthetic images: its place and
// size, what it shows after a load, the picker's brush on the map. What it
// shares with the block editor (before a load, refused loads, saves,
// pick-ups) is tested for both in test_mainwindow_shared.cpp.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "editor/emptystate.h"
#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/freespace.h"
#include "rom/pointerfields.h"
#include "rom/tileentry.h"
#include "rom/tilemaprle.h"
#include "rom/tiles.h"
#include "testsupport/imagebuilder.h"
#include "ui/deferredicons.h"
#include "windowtest.h"

namespace {

using testsupport::ImagePlan;
using windowtest::Click;
constexpr int kEntries = mapworks::kMapColumns * mapworks::kMapRows;

std::uint32_t WordRgb(std::uint16_t word) {
  return static_cast<std::uint32_t>((word & 31) << 3) << 16 | static_cast<std::uint32_t>((word >> 5 & 31) << 3) << 8 |
         static_cast<std::uint32_t>((word >> 10 & 31) << 3);
}

// The colour that colour index k of palette p shows, worked out from the
// image's palette words: palettes 0..3 are black; index 0 of palette 4 is
// black, of palettes 5..7 the word just before the next palette's run.
std::uint32_t ExpectedColour(const ImagePlan& plan, int p, int k) {
  if (p < 4) return 0;
  if (k == 0) return p == 4 ? 0 : WordRgb(plan.paletteWords[7 * (p - 4) + 8]);
  return WordRgb(plan.paletteWords[7 * (p - 4) + k - 1]);
}

std::uint32_t ExpectedPixel(const ImagePlan& plan, std::uint16_t word, int x, int y) {
  const rom::TileEntry entry = rom::UnpackTileEntry(word);
  const int sx = entry.FlipX ? 7 - x : x;
  const int sy = entry.FlipY ? 7 - y : y;
  return ExpectedColour(plan, entry.Palette, plan.tiles[entry.Tile][8 * sy + sx]);
}

// Every tile asymmetric and different, every palette word distinct, and a
// map whose entries run through all mirror combinations and palettes 4..7.
ImagePlan FixturePlan(std::uint16_t paletteSeed = 0x0C63) {
  ImagePlan plan;
  for (int t = 0; t < rom::kSheetTiles; ++t)
    for (int i = 0; i < 64; ++i) plan.tiles[t][i] = static_cast<std::uint8_t>((i % 8 + 3 * (i / 8) + t) % 8);
  for (int i = 0; i < 38; ++i) plan.paletteWords[i] = static_cast<std::uint16_t>(paletteSeed * (i + 1) & 0x7FFF);
  for (int n = 0; n < kEntries; ++n) {
    plan.mapLow[n] = static_cast<std::uint8_t>(n * 7);
    plan.mapHigh[n] = static_cast<std::uint8_t>((n % 4) << 6 | (4 + n / 4 % 4) << 2 | (n / 16 % 2));
  }
  return plan;
}

class MapWindowTest : public ::testing::Test {
 protected:
  MapWindowTest() { dialogs.InstallIn(window); }

  void LoadFixture() {
    ASSERT_TRUE(window.loadRomFile(folder.Write("image.smc", testsupport::BuildImage(plan))));
    ASSERT_TRUE(dialogs.errors.isEmpty());
  }
  picker::TilePicker& picker() { return *window.picker(); }
  std::uint16_t entry(std::size_t n) const { return window.document().table().At(n); }
  const rom::PixelCanvas& canvas() const { return windowtest::Drive(window).gridView("mapView")->canvas(); }
  void ExpectCellShows(int n, std::uint16_t word) {
    const int left = 8 * (n % 32);
    const int top = 8 * (n / 32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(canvas().Pixel(left + x, top + y), ExpectedPixel(plan, word, x, y))
            << "entry " << n << " pixel " << x << "," << y;
  }
  // The picker set up to place tile 40, palette 6, mirrored horizontally.
  void ChooseTile40() {
    picker().selectedTile = 40;
    picker().flipXBox->setChecked(true);
    picker().flipYBox->setChecked(false);
    picker().paletteEdit->setText("6");
  }
  static constexpr std::uint16_t kTile40Entry = (0x40 | 6 << 2) << 8 | 40;

  windowtest::ImageFolder folder;
  ImagePlan plan = FixturePlan();
  testsupport::FakeDialogs dialogs;
  mapworks::MapWindow window;
};

TEST_F(MapWindowTest, OpensAtItsPlaceAndIs280WideAndAtMost2056Tall) {
  EXPECT_EQ(window.pos(), QPoint(388, 108)) << "where it opens when the screen has room";
  window.setOverviewShown(false);
  EXPECT_EQ(window.size(), QSize(280, 855)) << "the size it opens at when the screen has room";
  window.show();
  window.resize(600, 4000);
  EXPECT_EQ(window.width(), 280);
  EXPECT_LE(window.height(), 2056);
  EXPECT_EQ(windowtest::Drive(window).gridView("mapView")->contentSize(), QSize(256, 2048));
  EXPECT_EQ(windowtest::Drive(window).gridView("mapView")->parentWidget(), window.centralWidget());
}

TEST_F(MapWindowTest, LoadDrawsEveryCellFromTheImage) {
  LoadFixture();
  EXPECT_TRUE(window.romLoaded());
  EXPECT_TRUE(picker().isVisible());
  EXPECT_EQ(window.document().table().Low(), plan.mapLow);
  EXPECT_EQ(window.document().table().High(), plan.mapHigh);
  // No mirror, X, Y, both; palettes 4 to 7; the second row; the last cell,
  // whose top-left pixel is (248, 2040).
  for (int n : {0, 1, 2, 3, 4, 8, 12, 32, 33, 8191}) ExpectCellShows(n, entry(static_cast<std::size_t>(n)));
}

// The image named on the command line is in the window's first frame; the
// picker is not in that frame and appears right after it, drawn from
// the image (tile 40 in the picker's palette 7) as after any load.
TEST_F(MapWindowTest, AnImageOpenedAtStartIsInTheFirstFrameAndThePickerFollows) {
  const QString image = folder.Write("image.smc", testsupport::BuildImage(plan));
  {
    mapworks::MapWindow unshown;
    dialogs.InstallIn(unshown);
    ASSERT_TRUE(unshown.loadAtStart(image));
    EXPECT_TRUE(unshown.picker()->isVisible()) << "a window not shown has no frame to wait for";
  }
  window.show();
  ASSERT_TRUE(window.loadAtStart(image));
  ExpectCellShows(33, entry(33));
  EXPECT_FALSE(picker().isVisible()) << "the first frame does not wait for the picker";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTRY_VERIFY(picker().isVisible());
  EXPECT_EQ(window.findChild<editor::EmptyState*>(QStringLiteral("emptyState")), nullptr)
      << "a window started on an image never makes its empty state";
  EXPECT_TRUE(windowtest::Drive(window).action("pickerAction")->isChecked());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(picker().sheetCanvas.Pixel(64 + x, 16 + y), ExpectedPixel(plan, 7 << 10 | 40, x, y));
}

// The editors run under a style that defers rarely shown icons: the map
// window and its picker look exactly as under the style it wraps.
TEST_F(MapWindowTest, LooksTheSameUnderTheStyleThatDefersIcons) {
  LoadFixture();
  window.show();
  const QImage plainWindow = window.grab().toImage();
  const QImage plainPicker = picker().grab().toImage();
  ASSERT_FALSE(plainWindow.isNull());
  const QString style = QApplication::style()->name();
  QApplication::setStyle(new ui::DeferredIconsStyle(style));
  {
    mapworks::MapWindow deferred;
    dialogs.InstallIn(deferred);
    ASSERT_TRUE(deferred.loadRomFile(folder.Write("again.smc", testsupport::BuildImage(plan))));
    deferred.show();
    EXPECT_EQ(deferred.grab().toImage(), plainWindow);
    EXPECT_EQ(deferred.picker()->grab().toImage(), plainPicker);
  }
  QApplication::setStyle(style);
}

// The real mouse on the map places the picker's brush, 2 x 2 included.
TEST_F(MapWindowTest, TheMapPlacesThePickersBrush) {
  LoadFixture();
  ChooseTile40();
  windowtest::Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {17, 3});
  EXPECT_EQ(entry(2), kTile40Entry);
  EXPECT_EQ(entry(3), plan.mapHigh[3] << 8 | plan.mapLow[3]);
  ExpectCellShows(2, kTile40Entry);
  picker().paint2x2Box->setChecked(true);
  windowtest::Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {100, 1000});  // cell 12, 125
  for (const int n : {4012, 4044, 4045, 4013}) {
    EXPECT_EQ(entry(static_cast<std::size_t>(n)), kTile40Entry) << n;
    ExpectCellShows(n, kTile40Entry);
  }
}

// A palette outside 0..7 places nothing until it is mended, and the status
// bar says why.
TEST_F(MapWindowTest, PaletteTextsArePlacedAsThePickerShowsThemOrNotAtAll) {
  LoadFixture();
  struct Case {
    const char* text;
    int palette;  // -1: nothing placed
  };
  for (const Case& c : {Case{"", 0}, Case{"6", 6}, Case{"5x", 5}, Case{" 5", 5}, Case{"a5", 0}, Case{"9", -1},
                        Case{"-1", -1}, Case{"260", -1}, Case{"7", 7}}) {
    SCOPED_TRACE(c.text);
    const std::uint16_t before = entry(0);
    const int undoSteps = window.document().undoStack()->count();
    picker().paletteEdit->setText(c.text);
    Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {0, 0});
    if (c.palette < 0) {
      EXPECT_EQ(entry(0), before);
      EXPECT_EQ(window.document().undoStack()->count(), undoSteps);
      EXPECT_EQ(window.statusBar()->currentMessage(),
                QStringLiteral("There is no palette %1: only palettes 0 to 7 exist; nothing was placed")
                    .arg(QString::fromLatin1(c.text)));
      continue;
    }
    EXPECT_EQ(entry(0) >> 10 & 7, c.palette);
    EXPECT_EQ(entry(0) & 0x2000, 0);
  }
}

TEST_F(MapWindowTest, EntriesAStreamDoesNotReachAreZeroNotThePreviousImages) {
  LoadFixture();
  rom::Bytes image = testsupport::BuildImage(plan);
  const auto highAt = static_cast<std::size_t>(rom::ReadPointer(image, rom::MapHighPointer, "high"));
  const rom::Bytes early = {0x00, 0x05, 0xCF, 0xFF};  // one entry, then the end marker
  std::copy(early.begin(), early.end(), image.begin() + static_cast<long>(highAt));
  ASSERT_TRUE(window.loadRomFile(folder.Write("early.smc", image)));
  const rom::Bytes& high = window.document().table().High();
  EXPECT_EQ(high[0], 0x05);
  EXPECT_TRUE(std::all_of(high.begin() + 1, high.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
