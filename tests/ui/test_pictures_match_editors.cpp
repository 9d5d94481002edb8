// The whole-table pictures of the data layer (what vanto renders and Tiled
// is checked against) are exactly what the editors' windows draw.
#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "blockworks/blockwindow.h"
#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/entrytable.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/render.h"
#include "testsupport/imagebuilder.h"
#include "windowtest.h"

namespace {

::testing::AssertionResult SameArea(const rom::PixelCanvas& window, const rom::PixelCanvas& picture, int left, int top,
                                    int width, int height) {
  // Window pixels count from its own corner, picture pixels from (left, top), so a small view can
  // be matched with one cell of a large picture. The first difference ends the comparison and is
  // reported in window coordinates.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (window.Pixel(x, y) != picture.Pixel(left + x, top + y)) {
        return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class PicturesMatchEditors : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without its image.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    testsupport::WriteFile(image_.toStdString(), testsupport::SampleImage());
  }

  // Reads the file afresh, apart from the window's own load, so the expected picture owes nothing
  // to the window's state.
  rom::LoadedRom Load(const rom::ProgramLayout& layout) const { return rom::LoadRom(image_.toStdString(), layout); }

  QTemporaryDir dir_;
  // Built from dir_, which must therefore stay declared above it.
  QString image_ = dir_.filePath("sample.smc");
};

TEST_F(PicturesMatchEditors, MapWindowAndPicker) {
  mapworks::MapWindow window;
  ASSERT_TRUE(window.loadRomFile(image_));
  const rom::LoadedRom loaded = Load(rom::MapLayout());
  const rom::PixelCanvas map = rom::RenderMap(rom::EntryTable::FromLoaded(loaded.tables), loaded.graphics);
  EXPECT_TRUE(SameArea(windowtest::Drive(window).gridView("mapView")->canvas(), map, 0, 0, 256, 2048));

  picker::TilePicker& picker = *window.picker();
  rom::TileEntry look;
  look.Palette = 7;  // what the picker starts with
  EXPECT_TRUE(SameArea(picker.sheetCanvas, rom::RenderSheet(look, loaded.graphics), 0, 0, 128, 256));
  // Ticking the box must redraw the sheet canvas at once, as the next comparison reads it
  // directly.
  picker.flipYBox->setChecked(true);
  look.FlipY = true;
  EXPECT_TRUE(SameArea(picker.sheetCanvas, rom::RenderSheet(look, loaded.graphics), 0, 0, 128, 256));
}

TEST_F(PicturesMatchEditors, BlockWindowShowsEachBlockAsTheOverview) {
  blockworks::BlockWindow window;
  ASSERT_TRUE(window.loadRomFile(image_));
  const rom::LoadedRom loaded = Load(rom::BlockLayout());
  const rom::PixelCanvas blocks = rom::RenderBlocks(rom::EntryTable::FromLoaded(loaded.tables), loaded.graphics);
  for (int block = 0; block < rom::kBlockCount; ++block) {
    // Four entries per block: block 17 starts at 2304 + 68 = 2372. Checked first, so a missed step
    // is not mistaken for a drawing difference.
    ASSERT_EQ(window.blockStart(), 2304u + 4u * static_cast<unsigned>(block));
    // The picture holds 16 blocks to a row, so block 17 lies at (16, 16).
    ASSERT_TRUE(SameArea(windowtest::Drive(window).gridView("blockView")->canvas(), blocks, 16 * (block % 16),
                         16 * (block / 16), 16, 16))
        << "block " << block;
    // Steps to the block the next round expects.
    QTest::keyClick(&window, Qt::Key_PageDown);
  }
}

}  // namespace
