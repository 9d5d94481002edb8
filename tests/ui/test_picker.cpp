// The tile picker window, driven as the user and the editors drive it, with
// synthetic graphics whose tiles change under every mirror and whose
// palette rows all differ.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "picker/paletteswatches.h"
#include "picker/pickerlayout.h"
#include "picker/tilepicker.h"
#include "picker/tilesheetview.h"
#include "rom/canvas.h"
#include "rom/palette.h"
#include "rom/tileentry.h"
#include "rom/tiles.h"
#include "ui/paintbox.h"
#include "windowtest.h"

namespace {

// How a tile is expected to look: which tile, mirrored how, in which row.
struct Look {
  int tile = 0;
  bool flipX = false;
  bool flipY = false;
  int paletteRow = 7;
};

rom::TilesAndPalettes SyntheticGraphics() {
  rom::TilesAndPalettes graphics;
  for (int t = 0; t < rom::kSheetTiles; ++t) {
    const int shade = (3 * t + t / 8) % 8;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // x + 2y: no pixel keeps its colour under either mirror or both.
        graphics.sheet.tiles[t][8 * y + x] = static_cast<std::uint8_t>((x + 2 * y + shade) % 8);
      }
    }
  }
  for (int i = 0; i < 256; ++i) {
    const auto byte = static_cast<std::uint8_t>(i);
    graphics.palettes[i] =
        rom::Bgr{byte, static_cast<std::uint8_t>(byte ^ 0x5A), static_cast<std::uint8_t>(255 - byte)};
  }
  return graphics;
}

// Colours are worked out from the tile art, not by drawing it again.
::testing::AssertionResult ShowsTile(const rom::PixelCanvas& canvas, int column, int row, const Look& look,
                                     const rom::TilesAndPalettes& graphics) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int sourceX = look.flipX ? 7 - x : x;
      const int sourceY = look.flipY ? 7 - y : y;
      const int index = graphics.sheet.tiles[look.tile][8 * sourceY + sourceX];
      const std::uint32_t expected = rom::EntryColour(graphics.palettes, look.paletteRow, index);
      const std::uint32_t shown = canvas.Pixel(8 * column + x, 8 * row + y);
      if (shown != expected) {
        return ::testing::AssertionFailure()
               << "tile " << look.tile << " at cell " << column << ',' << row << " pixel " << x << ',' << y << ": "
               << std::hex << shown << " instead of " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsSheet(const picker::TilePicker& picker, Look look,
                                      const rom::TilesAndPalettes& graphics) {
  for (int t = 0; t < rom::kSheetTiles; ++t) {
    look.tile = t;
    auto result = ShowsTile(picker.sheetCanvas, t % 16, t / 16, look, graphics);
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShowsMissingTile(const rom::PixelCanvas& preview) {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) colours.insert(preview.Pixel(x, y));
  }
  const std::set<std::uint32_t> pattern{rom::kMissingTileInk, rom::kMissingTilePaper};
  if (colours == pattern) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << colours.size() << " colours, not the missing-tile pattern";
}

// The user's click lands on the box itself, which is all a check box
// reacts to; its middle may lie right of the text.
void ClickBox(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

// QTest takes (0, 0) for "the middle", so the press is sent as it is.
using windowtest::Click;

class Picker : public ::testing::Test {
 protected:
  rom::TilesAndPalettes graphics_ = SyntheticGraphics();
};

// The controls below the sheet, top to bottom as designed.
std::vector<QWidget*> ControlsBelowTheSheet(const picker::TilePicker& picker) {
  return {picker.flipXBox,    picker.flipYBox,        picker.paint2x2Box, picker.paletteLabel,
          picker.paletteEdit, picker.paletteSwatches, picker.statusLine};
}

// The designed window: the 128 x 256 sheet at the top; below it Flip X (the
// preview beside it), Flip Y, Paint 2 x 2, the palette's label and box, the
// swatches and the status line, each below the one before; the check boxes
// and the label in one column; the swatches and the status line under the
// sheet's left edge, the swatches as wide as the sheet, the status line to
// the window's right edge; nothing over anything else, all inside the window
// and the window inside the screen.
TEST_F(Picker, StartsHiddenWithItsControlsAndDrawsTile117OnFirstShowing) {
  picker::TilePicker picker(graphics_);
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(picker.windowTitle(), "Tiles");
  EXPECT_EQ(picker.windowType(), Qt::Tool);
  EXPECT_EQ(picker.size(), QSize(143, 413)) << "the window of old, the palette swatches and the status line below";
  EXPECT_TRUE(picker.screen()->availableGeometry().contains(picker.frameGeometry()));
  EXPECT_EQ(picker.selectedTile, 117);

  const QRect sheet = picker.sheetView->geometry();
  EXPECT_EQ(sheet.size(), QSize(128, 256));
  const std::vector<QWidget*> below = ControlsBelowTheSheet(picker);
  EXPECT_GT(below.front()->y(), sheet.bottom());
  for (std::size_t i = 1; i < below.size(); ++i)
    EXPECT_GT(below[i]->y(), below[i - 1]->y()) << below[i]->objectName().toStdString() << " below the one before";
  for (QWidget* control : std::initializer_list<QWidget*>{picker.flipYBox, picker.paint2x2Box, picker.paletteLabel})
    EXPECT_EQ(control->x(), picker.flipXBox->x()) << control->objectName().toStdString();
  const QRect preview = picker.previewView->geometry();
  EXPECT_GT(preview.left(), picker.flipXBox->geometry().right()) << "beside Flip X";
  EXPECT_GE(preview.top(), picker.flipXBox->y());
  EXPECT_LE(preview.bottom(), picker.flipXBox->geometry().bottom());
  EXPECT_EQ(picker.paletteSwatches->x(), sheet.left());
  EXPECT_EQ(picker.paletteSwatches->width(), sheet.width());
  EXPECT_EQ(picker.statusLine->x(), sheet.left());
  EXPECT_EQ(picker.statusLine->geometry().right(), picker.width() - 1);

  std::vector<QWidget*> controls = below;
  controls.push_back(picker.sheetView);
  controls.push_back(picker.previewView);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const QRect place = controls[i]->geometry();
    EXPECT_TRUE(picker.rect().contains(place)) << controls[i]->objectName().toStdString() << " inside the window";
    for (std::size_t j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(place.intersects(controls[j]->geometry()))
          << controls[i]->objectName().toStdString() << " over " << controls[j]->objectName().toStdString();
  }
  // Only the label grows, to fit its text in the fonts at hand.
  EXPECT_EQ(picker.paletteLabel->size(),
            picker::kPickerLayout.paletteLabel.size().expandedTo(picker.paletteLabel->sizeHint()));

  struct Control {
    QWidget* widget;
    const char* name;
    QString text;
  };
  const Control texts[] = {
      {picker.sheetView, "sheetView", {}},
      {picker.flipXBox, "flipXBox", "Flip X"},
      {picker.previewView, "previewView", {}},
      {picker.flipYBox, "flipYBox", "Flip Y"},
      {picker.paint2x2Box, "paint2x2Box", "Paint 2 x 2"},
      {picker.paletteLabel, "paletteLabel", "Palette"},
      {picker.paletteEdit, "paletteEdit", "7"},
      {picker.paletteSwatches, "paletteSwatches", {}},
      {picker.statusLine, "statusLine", {}},
  };
  for (const Control& c : texts) {
    EXPECT_EQ(c.widget->objectName(), QString::fromLatin1(c.name));
    QString text;
    if (auto* box = qobject_cast<QCheckBox*>(c.widget)) text = box->isChecked() ? "ticked" : box->text();
    if (auto* label = qobject_cast<QLabel*>(c.widget)) text = label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(c.widget)) text = edit->text();
    EXPECT_EQ(text, c.text) << c.name;
  }

  std::vector<QWidget*> tabOrder;
  QWidget* next = picker.flipXBox;
  do {
    if (next->focusPolicy() & Qt::TabFocus) tabOrder.push_back(next);
    next = next->nextInFocusChain();
  } while (next != picker.flipXBox);
  EXPECT_EQ(tabOrder,
            (std::vector<QWidget*>{picker.flipXBox, picker.flipYBox, picker.paletteEdit, picker.paint2x2Box}));

  QSignalSpy redraws(&picker, &picker::TilePicker::redrawn);
  picker.show();
  EXPECT_EQ(redraws.count(), 1);
  EXPECT_TRUE(ShowsTile(picker.previewCanvas, 0, 0, {117, false, false, 7}, graphics_));
  EXPECT_TRUE(ShowsSheet(picker, {}, graphics_));
}

// The editors replace the graphics in place and redraw a visible picker.
TEST_F(Picker, DrawsFromTheGraphicsItIsGivenAsTheyAreNow) {
  picker::TilePicker picker(graphics_);
  picker.show();
  for (auto& tile : graphics_.sheet.tiles) std::reverse(tile.begin(), tile.end());
  for (auto& colour : graphics_.palettes) colour.green = static_cast<std::uint8_t>(colour.green + 1);
  QSignalSpy redraws(&picker, &picker::TilePicker::redrawn);
  picker.show();
  EXPECT_EQ(redraws.count(), 0);
  picker.redrawSheet();
  EXPECT_TRUE(ShowsTile(picker.previewCanvas, 0, 0, {117, false, false, 7}, graphics_));
  EXPECT_TRUE(ShowsSheet(picker, {}, graphics_));
}

TEST_F(Picker, ClickOnTheSheetChoosesTheTileUnderThePointerWithAnyButton) {
  struct Case {
    Qt::MouseButton button;
    QPoint at;
    int tile;
  };
  const Case cases[] = {
      {Qt::LeftButton, {0, 0}, 0},     {Qt::LeftButton, {8, 8}, 17},  {Qt::RightButton, {127, 255}, 511},
      {Qt::MiddleButton, {7, 7}, 0},   {Qt::RightButton, {8, 8}, 17}, {Qt::MiddleButton, {120, 0}, 15},
      {Qt::LeftButton, {0, 248}, 496},
  };
  picker::TilePicker picker(graphics_);
  picker.show();
  for (const Case& c : cases) {
    QSignalSpy redraws(&picker, &picker::TilePicker::redrawn);
    Click(picker.sheetView, c.button, c.at);
    EXPECT_EQ(picker.selectedTile, c.tile) << c.at.x() << ',' << c.at.y();
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_TRUE(ShowsTile(picker.previewCanvas, 0, 0, {c.tile, false, false, 7}, graphics_));
  }
}

TEST_F(Picker, MirrorsRedrawEveryTileInItsPlace) {
  picker::TilePicker picker(graphics_);
  picker.show();
  picker.chooseTileAt(40, 16);  // tile 37
  for (const bool flipX : {false, true}) {
    for (const bool flipY : {false, true}) {
      picker.flipXBox->setChecked(flipX);
      picker.flipYBox->setChecked(flipY);
      EXPECT_TRUE(ShowsTile(picker.previewCanvas, 0, 0, {37, flipX, flipY, 7}, graphics_));
      EXPECT_TRUE(ShowsSheet(picker, {0, flipX, flipY, 7}, graphics_));
      const rom::TileEntry placed = picker.brush().entry;
      EXPECT_EQ(placed.FlipX, flipX);
      EXPECT_EQ(placed.FlipY, flipY);
    }
  }
}

// The sheet shows the palette the number names; a number outside 0..7
// turns the box red, says so in the status line and leaves the brush
// unready, the sheet meanwhile in the palette of the number's low bits.
TEST_F(Picker, PaletteTextChoosesTheRowDrawnAndPlaced) {
  struct Case {
    const char* text;
    int row;
    const char* problem;  // in the status line and the box's tooltip, or none
  };
  const Case cases[] = {
      {"", 0, nullptr},
      {"6", 6, nullptr},
      {"5x", 5, nullptr},
      {" 5", 5, nullptr},
      {"a5", 0, nullptr},
      {"-1", 7, "There is no palette -1: only palettes 0 to 7 exist"},
      {"9", 1, "There is no palette 9: only palettes 0 to 7 exist"},
      {"260", 4, "There is no palette 260: only palettes 0 to 7 exist"},
      {"$7", 7, nullptr},
  };
  picker::TilePicker picker(graphics_);
  picker.show();
  const QColor normalText = picker.paletteEdit->palette().color(QPalette::Text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    picker.paletteEdit->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(picker.paletteValid(), c.problem == nullptr);
    if (c.problem == nullptr) {
      EXPECT_EQ(picker.brush().entry.Palette, c.row);
    }
    EXPECT_TRUE(ShowsTile(picker.previewCanvas, 0, 0, {117, false, false, c.row}, graphics_));
    EXPECT_TRUE(ShowsSheet(picker, {0, false, false, c.row}, graphics_));
    const QColor textColour = picker.paletteEdit->palette().color(QPalette::Text);
    EXPECT_EQ(textColour, c.problem ? QColor(Qt::red) : normalText);
    const QString problem = c.problem ? QString::fromLatin1(c.problem) : QString();
    EXPECT_EQ(picker.paletteEdit->toolTip(), problem);
    EXPECT_EQ(picker.statusLine->text(), problem);
  }
}

// The status line names the tile under the pointer at any zoom, and the
// chosen tile's preview grows with the sheet.
TEST_F(Picker, NamesTheTileUnderThePointerAndThePreviewFollowsTheZoom) {
  picker::TilePicker picker(graphics_);
  picker.show();
  windowtest::Hover(picker.sheetView, {40, 16});
  EXPECT_EQ(picker.statusLine->text(), "Tile 37");
  picker.setSheetZoom(3);
  picker.sheetView->verticalScrollBar()->setValue(0);
  picker.sheetView->horizontalScrollBar()->setValue(0);
  windowtest::Hover(picker.sheetView, {3 * 8 * 5 + 1, 3 * 8 * 2 + 1});
  EXPECT_EQ(picker.statusLine->text(), "Tile 37") << "cell (5, 2) at 3x";
  windowtest::Hover(picker.sheetView, {3 * 8 * 15 + 2, 1});
  EXPECT_EQ(picker.statusLine->text(), "Tile 15");
  EXPECT_EQ(picker.previewView->size(), QSize(24, 24));
  const QImage preview = picker.previewView->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (const QPoint pixel : {QPoint(0, 0), QPoint(23, 23), QPoint(7, 13)})
    EXPECT_EQ(preview.pixel(pixel), 0xFF000000u | picker.previewCanvas.Pixel(pixel.x() / 3, pixel.y() / 3));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(picker.sheetView->viewport(), &leave);
  EXPECT_TRUE(picker.statusLine->text().isEmpty());
  picker.setSheetZoom(1);
  EXPECT_EQ(picker.previewView->size(), QSize(8, 8));
}

// Exactly the real changes of the three watched controls redraw.
TEST_F(Picker, RedrawsOncePerRealChangeAndNeverOtherwise) {
  picker::TilePicker picker(graphics_);
  picker.show();
  struct Step {
    const char* what;
    std::function<void()> act;
    int redraws;
  };
  const Step steps[] = {
      {"Flip X set to what it holds", [&] { picker.flipXBox->setChecked(false); }, 0},
      {"Flip X ticked by code", [&] { picker.flipXBox->setChecked(true); }, 1},
      {"Flip X ticked again", [&] { picker.flipXBox->setChecked(true); }, 0},
      {"Flip X clicked", [&] { ClickBox(picker.flipXBox); }, 1},
      {"Flip Y clicked", [&] { ClickBox(picker.flipYBox); }, 1},
      {"Paint 2 x 2 clicked", [&] { ClickBox(picker.paint2x2Box); }, 0},
      {"Paint 2 x 2 unticked by code", [&] { picker.paint2x2Box->setChecked(false); }, 0},
      {"palette text set to what it holds", [&] { picker.paletteEdit->setText("7"); }, 0},
      {"palette text changed", [&] { picker.paletteEdit->setText("6"); }, 1},
      {"a digit typed", [&] { QTest::keyClicks(picker.paletteEdit, "1"); }, 1},
      {"shown again while visible", [&] { picker.show(); }, 0},
      {"hidden and shown",
       [&] {
         picker.hide();
         picker.show();
       },
       1},
  };
  for (const Step& step : steps) {
    QSignalSpy redraws(&picker, &picker::TilePicker::redrawn);
    step.act();
    EXPECT_EQ(redraws.count(), step.redraws) << step.what;
  }
  EXPECT_FALSE(picker.flipXBox->isChecked());
  EXPECT_TRUE(picker.flipYBox->isChecked());
  EXPECT_FALSE(picker.paint2x2Box->isChecked());
  EXPECT_EQ(picker.paletteEdit->text(), "61");
  EXPECT_FALSE(picker.brush().paint2x2);
  picker.paint2x2Box->setChecked(true);
  EXPECT_TRUE(picker.brush().paint2x2);
}

// Its title bar's close button and Alt+F4 hide it; it lives on and shows
// again as it was.
TEST_F(Picker, ClosingHidesItAndItLivesOn) {
  picker::TilePicker picker(graphics_);
  picker.show();
  QSignalSpy closes(&picker, &picker::TilePicker::closed);
  picker.chooseTileAt(40, 16);
  EXPECT_TRUE(picker.close());
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(closes.count(), 1);
  picker.show();
  EXPECT_TRUE(picker.isVisible());
  EXPECT_EQ(picker.selectedTile, 37);
}

TEST_F(Picker, PickUpSetsTheControlsAndAlwaysShowsThePickedEntry) {
  struct Case {
    const char* what;
    bool flipXBefore;
    const char* textBefore;
    rom::TileEntry entry;  // FlipX, FlipY, Priority, Palette, Tile
    int redraws;
  };
  const Case cases[] = {
      {"nothing changes", false, "0", {false, false, true, 0, 42}, 0},
      {"palette only", false, "7", {false, false, false, 3, 5}, 2},
      {"palette text ends as it began", false, "7", {false, false, false, 7, 300}, 2},
      {"mirror and palette", false, "7", {true, false, false, 7, 5}, 3},
      {"both mirrors, missing tile", true, "0", {true, true, true, 0, 600}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    picker::TilePicker picker(graphics_);
    picker.flipXBox->setChecked(c.flipXBefore);
    picker.paletteEdit->setText(QString::fromLatin1(c.textBefore));
    picker.show();
    QSignalSpy redraws(&picker, &picker::TilePicker::redrawn);
    picker.pickUp(c.entry);
    EXPECT_EQ(redraws.count(), c.redraws);
    EXPECT_EQ(picker.flipXBox->isChecked(), c.entry.FlipX);
    EXPECT_EQ(picker.flipYBox->isChecked(), c.entry.FlipY);
    EXPECT_EQ(picker.selectedTile, c.entry.Tile);
    EXPECT_EQ(picker.paletteEdit->text(), QString::number(c.entry.Palette));
    const rom::TileEntry placed = picker.brush().entry;
    EXPECT_EQ(placed.Tile, c.entry.Tile);
    EXPECT_EQ(placed.Palette, c.entry.Palette);
    EXPECT_FALSE(placed.Priority);
    if (c.entry.Tile < rom::kSheetTiles) {
      EXPECT_TRUE(ShowsTile(picker.previewCanvas, 0, 0, {c.entry.Tile, c.entry.FlipX, c.entry.FlipY, c.entry.Palette},
                            graphics_));
    } else {
      EXPECT_TRUE(ShowsMissingTile(picker.previewCanvas));
    }
  }
}

// The chosen tile is outlined on the sheet, over its pixels; a picked-up
// tile beyond the sheet outlines none.
TEST_F(Picker, TheChosenTileIsOutlined) {
  picker::TilePicker picker(graphics_);
  picker.show();
  EXPECT_EQ(picker.sheetView->chosenTile(), 117);
  Click(picker.sheetView, Qt::LeftButton, {40, 16});
  EXPECT_EQ(picker.sheetView->chosenTile(), 37);
  picker.pickUp({false, false, false, 7, 600});
  EXPECT_EQ(picker.sheetView->chosenTile(), -1);
  picker.pickUp({false, false, false, 7, 20});
  EXPECT_EQ(picker.sheetView->chosenTile(), 20);
  const QImage shown = picker.sheetView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(32, 8), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(33, 9), qRgb(0, 0, 0));
  EXPECT_EQ(shown.pixel(35, 12), 0xFF000000u | picker.sheetCanvas.Pixel(35, 12));
  EXPECT_TRUE(ShowsSheet(picker, {}, graphics_)) << "the canvas keeps the tiles' own pixels";
}

// Each swatch shows its palette's eight colours; a press on one sets the
// palette number as if typed; the swatch of the palette in use is marked.
TEST_F(Picker, SwatchesShowThePalettesAndChooseOne) {
  picker::TilePicker picker(graphics_);
  picker.show();
  const QImage shown = picker.paletteSwatches->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int p = 0; p < 8; ++p) {
    for (int k = 0; k < 8; ++k) {
      const QPoint colour(16 * p + 2 + 3 * (k % 4) + 1, 2 + 6 * (k / 4) + 3);
      EXPECT_EQ(shown.pixel(colour), 0xFF000000u | rom::EntryColour(graphics_.palettes, p, k)) << p << "," << k;
    }
  }
  EXPECT_EQ(picker.paletteSwatches->marked(), 7);
  QSignalSpy redraws(&picker, &picker::TilePicker::redrawn);
  Click(picker.paletteSwatches, Qt::LeftButton, {16 * 3 + 5, 9});
  EXPECT_EQ(picker.paletteEdit->text(), "3");
  EXPECT_EQ(redraws.count(), 1);
  EXPECT_EQ(picker.brush().entry.Palette, 3);
  EXPECT_EQ(picker.paletteSwatches->marked(), 3);
  EXPECT_TRUE(ShowsSheet(picker, {0, false, false, 3}, graphics_));
  Click(picker.paletteSwatches, Qt::LeftButton, {16 * 3 + 1, 1});
  EXPECT_EQ(redraws.count(), 1) << "the same palette again changes nothing";
  picker.paletteEdit->setText("12");
  EXPECT_EQ(picker.paletteSwatches->marked(), 4) << "the palette really used";
}

// At every zoom and scroll position a press chooses the tile under it.
TEST_F(Picker, TheZoomedSheetChoosesTheTileUnderThePointer) {
  struct Case {
    int zoom;
    QPoint scroll;
    QPoint at;
    int tile;
  };
  const Case cases[] = {
      {2, {0, 0}, {15, 15}, 0},     {2, {0, 0}, {16, 16}, 17},       {3, {0, 100}, {0, 0}, 64},
      {3, {0, 100}, {383, 20}, 95}, {8, {400, 1000}, {10, 10}, 246}, {8, {0, 1200}, {1023, 340}, 399},
  };
  picker::TilePicker picker(graphics_);
  picker.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << "x at " << c.at.x() << "," << c.at.y());
    picker.setSheetZoom(c.zoom);
    picker.sheetView->horizontalScrollBar()->setValue(c.scroll.x());
    picker.sheetView->verticalScrollBar()->setValue(c.scroll.y());
    ASSERT_EQ(picker.sheetView->scrollOffset(), c.scroll);
    Click(picker.sheetView, Qt::LeftButton, c.at);
    EXPECT_EQ(picker.selectedTile, c.tile);
  }
  // Scrolled to the end, the last pixel shown is tile 511's.
  QScrollBar* down = picker.sheetView->verticalScrollBar();
  QScrollBar* across = picker.sheetView->horizontalScrollBar();
  down->setValue(down->maximum());
  across->setValue(across->maximum());
  const QSize port = picker.sheetView->viewport()->size();
  Click(picker.sheetView, Qt::LeftButton, {port.width() - 1, port.height() - 1});
  EXPECT_EQ(picker.selectedTile, 511);
  // Ctrl with the wheel over the sheet zooms it.
  picker.setSheetZoom(2);
  windowtest::Wheel(picker.sheetView, {20, 20}, 240, Qt::ControlModifier);
  EXPECT_EQ(picker.sheetZoom(), 4);
}

}  // namespace
