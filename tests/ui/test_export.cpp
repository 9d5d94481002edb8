// File > Export Image in both editors: the window's whole picture or the
// picker's sheet as a PNG file, exactly the data layer's pictures at 1x or
// magnified to the view's zoom, never with the grid or an outline; failures
// are reported and a cancelled export writes nothing.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <vector>

#include "blockworks/blockwindow.h"
#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/render.h"
#include "windowtest.h"

namespace {

using windowtest::Click;

// The file holds exactly the picture, each pixel a `zoom` x `zoom` square.
::testing::AssertionResult FileShows(const QString& path, const rom::PixelCanvas& picture, int zoom) {
  const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
  if (image.size() != QSize(picture.Width(), picture.Height()) * zoom)
    return ::testing::AssertionFailure() << "the file is " << image.width() << " x " << image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != (0xFF000000u | picture.Pixel(x / zoom, y / zoom)))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

std::vector<QString> Names(const std::vector<ui::ExportOffer>& offers) {
  std::vector<QString> names;
  for (const ui::ExportOffer& offer : offers) names.push_back(offer.name + QStringLiteral(" %1x").arg(offer.zoom));
  return names;
}

class ExportTest : public ::testing::Test {
 protected:
  ExportTest() {
    dialogs.InstallIn(map);
    dialogs.InstallIn(blocks);
  }
  QString Image(const QString& name) { return folder.Write(name, testsupport::SampleImage()); }
  bool Export(editor::EditorWindow& window, std::size_t picture, bool zoomed, const QString& file) {
    dialogs.exportChoice = ui::ExportChoice{picture, zoomed, folder.Path(file)};
    return window.exportImage();
  }

  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  mapworks::MapWindow map;
  blockworks::BlockWindow blocks;
};

// With an edit, the grid on and the pointer's outline showing, the file is
// the plain picture of the table as it now is.
TEST_F(ExportTest, TheMapAtOneXAndAtItsZoom) {
  ASSERT_TRUE(map.loadRomFile(Image("a.smc")));
  map.picker()->selectedTile = 40;
  Click(windowtest::Drive(map).gridView("mapView"), Qt::LeftButton, {20, 20});
  map.setViewZoom(3);
  map.setGridShown(true);
  windowtest::Hover(windowtest::Drive(map).gridView("mapView"), {30, 30});
  ASSERT_FALSE(windowtest::Drive(map).gridView("mapView")->outlinedCells().empty());
  const rom::PixelCanvas picture = rom::RenderMap(map.document().table(), map.graphics());

  ASSERT_TRUE(Export(map, 0, false, "map.png"));
  EXPECT_EQ(Names(dialogs.exportOffers), (std::vector<QString>{"Map 3x", "Tile sheet 1x"}));
  EXPECT_EQ(dialogs.exportOffers[0].suggestedPath, folder.Path("a-map.png"));
  EXPECT_EQ(dialogs.exportOffers[1].suggestedPath, folder.Path("a-sheet.png"));
  EXPECT_TRUE(FileShows(folder.Path("map.png"), picture, 1));
  EXPECT_EQ(map.statusBar()->currentMessage(), "Exported map.png, 256 x 2048");
  ASSERT_TRUE(Export(map, 0, true, "map3.png"));
  EXPECT_TRUE(FileShows(folder.Path("map3.png"), picture, 3));
}

TEST_F(ExportTest, TheBlocksAndThePickersSheetInItsMirroringAndPalette) {
  ASSERT_TRUE(blocks.loadRomFile(Image("b.smc")));
  blocks.picker()->selectedTile = 300;
  blocks.picker()->paint2x2Box->setChecked(true);
  Click(windowtest::Drive(blocks).gridView("blockView"), Qt::LeftButton, {0, 0});
  blocks.setGridShown(true);
  ASSERT_TRUE(Export(blocks, 0, false, "blocks.png"));
  EXPECT_EQ(Names(dialogs.exportOffers), (std::vector<QString>{"Blocks 1x", "Tile sheet 1x"}));
  EXPECT_TRUE(FileShows(folder.Path("blocks.png"), rom::RenderBlocks(blocks.document().table(), blocks.graphics()), 1));

  picker::TilePicker* picker = blocks.picker();
  picker->flipXBox->setChecked(true);
  picker->paletteEdit->setText("5");
  picker->setSheetZoom(2);
  ASSERT_TRUE(Export(blocks, 1, true, "sheet.png"));
  const rom::PixelCanvas sheet = rom::RenderSheet({true, false, false, 5, 0}, blocks.graphics());
  EXPECT_TRUE(FileShows(folder.Path("sheet.png"), sheet, 2));
  // The sheet as the picker shows it, its chosen tile's outline left out.
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x) ASSERT_EQ(sheet.Pixel(x, y), picker->sheetCanvas.Pixel(x, y));
}

TEST_F(ExportTest, FailuresAreReportedAndACancelWritesNothing) {
  dialogs.exportChoice = ui::ExportChoice{0, false, folder.Path("early.png")};
  EXPECT_FALSE(windowtest::Drive(map).action("exportAction")->isEnabled());
  EXPECT_FALSE(map.exportImage()) << "nothing to export before a load";
  EXPECT_FALSE(QFile::exists(folder.Path("early.png")));

  ASSERT_TRUE(map.loadRomFile(Image("a.smc")));
  EXPECT_FALSE(Export(map, 0, false, "missing folder/map.png"));
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors.front().startsWith("Cannot write " + folder.Path("missing folder/map.png")));

  dialogs.exportChoice.reset();
  EXPECT_FALSE(map.exportImage());
  EXPECT_EQ(dialogs.errors.size(), 1);

  // An existing file is replaced whole.
  QFile old(folder.Path("old.png"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(QByteArray(100000, 'x'));
  old.close();
  ASSERT_TRUE(Export(map, 1, false, "old.png"));
  EXPECT_TRUE(FileShows(folder.Path("old.png"), rom::RenderSheet(map.picker()->brush().entry, map.graphics()), 1));
}

}  // namespace
