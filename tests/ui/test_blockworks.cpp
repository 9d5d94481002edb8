// The block editor's main window on synthetic images: loading, browsing with
// Page Up and Page Down, placing and picking up with the tile picker, saving
// and refused files.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "blockworks/cd2frm.h"
#include "picker/addfrm.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/freespace.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/pointerfields.h"
#include "rom/tileentry.h"
#include "rom/tilemaprle.h"
#include "rom/tiles.h"
#include "testsupport/imagebuilder.h"
#include "ui/paintbox.h"

namespace {

using blockworks::kFirstBlockStart;
using blockworks::kLastBlockStart;
using blockworks::kTableEntries;

// Entry n of a test table: every entry differs from every other, the tile is
// always one with pixels and the palette one of the rows the image fills.
// FlipX alternates inside a block; about every third entry has priority.
rom::TileEntry PatternEntry(int n) {
  // The tables hold 3328 entries, so the last n, 3327, gives 6. The bits k adds to FlipY and
  // Palette tell apart entries that share a tile: n = 2304 gives k = 4, tile 256, palette 4, FlipY
  // set and FlipX clear, while n = 256 has the same tile and palette with FlipY clear.
  const int k = n >> 9;  // 0..6
  rom::TileEntry entry;
  entry.FlipX = (n & 1) != 0;
  entry.FlipY = k >= 4;
  entry.Priority = n % 3 == 0;
  // Rows 4 to 7 repeat after four values of k, and FlipY separates the two rounds, so k = 0 and k
  // = 4 still give different entries.
  entry.Palette = static_cast<std::uint8_t>(4 + k % 4);
  entry.Tile = static_cast<std::uint16_t>(n % 512);
  return entry;
}

// Packs with the priority bit, which rom::PackTileEntry never stores.
rom::PackedEntry PackWithPriority(const rom::TileEntry& entry) {
  // The packing itself drops Priority, so the bit has to be set in the high byte afterwards.
  // Expected values for placed entries use rom::PackTileEntry directly, because placing stores no
  // priority.
  rom::PackedEntry packed = rom::PackTileEntry(entry);
  if (entry.Priority) packed.high = static_cast<std::uint8_t>(packed.high | 0x20);
  return packed;
}

// One byte of each kind per table entry, zero until filled. The struct stays an aggregate so that
// FormTables can build it from two braced vectors.
struct Tables {
  // The parentheses make this a vector of kTableEntries zeros; braces would ask for a single
  // element with that value.
  std::vector<std::uint8_t> low = std::vector<std::uint8_t>(kTableEntries);
  std::vector<std::uint8_t> high = std::vector<std::uint8_t>(kTableEntries);
};

// The pattern shifted by `shift` entries, so that two images differ.
Tables PatternTables(int shift) {
  Tables tables;
  for (int n = 0; n < kTableEntries; ++n) {
    // The index wraps at the end of the table: with a shift of 5, entry 0 holds pattern entry 5
    // and entry 3327 holds pattern entry 4.
    const rom::PackedEntry packed = PackWithPriority(PatternEntry((n + shift) % kTableEntries));
    tables.low[n] = packed.low;
    tables.high[n] = packed.high;
  }
  return tables;
}

// Builds an image plan in which just the block bytes depend on the argument. Tiles and palettes
// come from fixed formulas, which is why images with different tables can be checked against one
// set of graphics.
testsupport::ImagePlan TablePlan(const Tables& tables) {
  testsupport::ImagePlan plan;
  for (int t = 0; t < rom::kSheetTiles; ++t) {
    for (int i = 0; i < 64; ++i) {
      const int x = i % 8, y = i / 8;
      // Row 0 runs through all eight colour values, so no tile is blank, while row 7 is a single
      // colour, so mirroring in either direction changes the picture. Pictures repeat every eight
      // tiles: tiles 40 and 48 look the same, and the byte comparisons are what tell such tiles
      // apart.
      plan.tiles[t][i] = static_cast<std::uint8_t>((t + x + 3 * y + x * y) % 8);
    }
  }
  for (std::size_t i = 0; i < plan.paletteWords.size(); ++i) {
    // The mask keeps each word within 15 bits. The step is odd, so words do not repeat within
    // 32768 entries; the first two are 0x1234 and 0x1E97.
    plan.paletteWords[i] = static_cast<std::uint16_t>((i * 0x0C63 + 0x1234) & 0x7FFF);
  }
  plan.blockLow = tables.low;
  plan.blockHigh = tables.high;
  return plan;
}

// Gives back an empty vector when the file cannot be opened, the same result as for an empty file,
// so a caller comparing two reads must first check that there is something to compare.
rom::Bytes ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  return rom::Bytes(data.begin(), data.end());
}

// Quadrants are numbered as the four entries of a block are: 0 top left, 1 top right, 2 bottom
// left, 3 bottom right. The 64 pixels come row by row; for q = 2 they start at x = 0, y = 8, and
// the highest line read is 15.
std::vector<std::uint32_t> QuadrantPixels(const rom::PixelCanvas& canvas, int q) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels.push_back(canvas.Pixel(8 * (q % 2) + x, 8 * (q / 2) + y));
  return pixels;
}

// Quadrant q of a block showing `entry`, drawn apart from the window.
std::vector<std::uint32_t> DrawnQuadrant(const rom::TileEntry& entry, int q, const rom::GraphicsSet& graphics) {
  rom::PixelCanvas canvas(16, 17);
  // The position is given in tiles, not pixels, so q = 3 is drawn at tile (1, 1) and read back
  // from pixel (8, 8).
  rom::DrawTileEntry(canvas, q % 2, q / 2, entry, graphics);
  return QuadrantPixels(canvas, q);
}

// The image with the unshifted pattern, built once.
const rom::Bytes& PatternImage() {
  // Returned by reference and shared by the tests in this process, so a test that wants a damaged
  // image must change its own copy.
  static const rom::Bytes image = testsupport::BuildImage(TablePlan(PatternTables(0)));
  return image;
}

// Its graphics, decoded apart from any window; every test image shares them.
const rom::GraphicsSet& PatternGraphics() {
  static const rom::GraphicsSet graphics = rom::DecodeRom(PatternImage(), rom::BlockLayout()).graphics;
  return graphics;
}

// Gives each test a new window, its own temporary folder and dialogs answered from the fixture's
// strings. A test sets chosenLoad or chosenSave before the click that asks for it, then reads
// errors to see what the window reported.
class BlockWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test goes on without a folder
    // to write to.
    ASSERT_TRUE(folder_.isValid());
    UseFakeDialogs(form);
  }

  // The answers are looked up when a dialog is asked for, so a test may change them between
  // clicks. Messages from each window prepared here go into the same errors list. The lambdas hold
  // the fixture pointer, so a window must not call them after the fixture is gone.
  void UseFakeDialogs(blockworks::TForm1& window) {
    window.Dialogs.ChooseLoad = [this](QWidget*) { return chosenLoad; };
    window.Dialogs.ChooseSave = [this](QWidget*) { return chosenSave; };
    window.Dialogs.ShowError = [this](QWidget*, const QString& message) { errors.push_back(message); };
  }

  // The name is relative to the temporary folder, and using it twice gives the same path, which
  // lets a loop of cases reuse one file.
  QString WriteImage(const QString& name, const rom::Bytes& image) {
    const QString path = folder_.filePath(name);
    testsupport::WriteFile(path.toStdString(), image);
    return path;
  }

  // Loads the pattern image (built once) through the open dialog.
  QString LoadPattern() {
    const QString path = WriteImage("pattern.smc", PatternImage());
    // Stays set after the load, so that tests can call form.LoadRomFile(chosenLoad) to get fresh
    // tables. The outcome is not checked here; a test that depends on it looks at errors.
    chosenLoad = path;
    form.LoadRom1Click();
    return path;
  }

  void PressKeys(Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Each round is a full press and release sent straight to the form, so the count is the number
    // of separate key strokes.
    for (int i = 0; i < times; ++i) QTest::keyClick(&form, key, modifiers);
  }

  // A press delivered to the block view itself (QTest would move a press at
  // (0, 0) to the middle of the box).
  void Click(Qt::MouseButton button, int x, int y) {
    const QPointF at(x, y);
    // The button is passed twice, once as the one that caused the event and once as the set held
    // down. No release follows, so the window has to act on the press.
    QMouseEvent press(QEvent::MouseButtonPress, at, form.PaintBox1->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(form.PaintBox1, &press);
  }

  // The picker set up to place tile `tile` mirrored both ways in `palette`.
  rom::TileEntry ChooseInPicker(int tile, int palette, bool flipX, bool flipY) {
    TForm2* picker = form.Form2();
    picker->SelectedTile = tile;
    picker->CheckBox1->setChecked(flipX);
    picker->CheckBox2->setChecked(flipY);
    picker->Edit1->setText(QString::number(palette));
    // The entry is read back from the picker, so expectations are built from what it will really
    // hand over. CheckBox3, which widens a click to a two by two group, is left as it was.
    return picker->EntryToPlace();
  }

  Tables FormTables() const {
    // Copies the bytes, so a result taken before a click can serve as the starting point for the
    // expected tables after it.
    return {{form.LowTable.begin(), form.LowTable.end()}, {form.HighTable.begin(), form.HighTable.end()}};
  }

  // The window shows, with the right numbers, the block at `start` as the
  // given tables hold it.
  void ExpectBlockShown(int start, const Tables& tables) {
    // The labels split the start index into a high and a low part: block 2312 shows 9 and 8, and
    // the last block, 3324, shows 12 and 252.
    EXPECT_EQ(form.BlockStart, start);
    EXPECT_EQ(form.Label3->text(), QString::number(start / 256));
    EXPECT_EQ(form.Label4->text(), QString::number(start % 256));
    for (int q = 0; q < 4; ++q) {
      // The high byte comes first in this call, the reverse of the order in which Tables holds
      // them.
      const rom::TileEntry entry = rom::UnpackTileEntry(tables.high[start + q], tables.low[start + q]);
      EXPECT_EQ(QuadrantPixels(form.BlockCanvas, q), DrawnQuadrant(entry, q, PatternGraphics()))
          << "quadrant " << q << " of block " << start;
    }
  }

  blockworks::TForm1 form;
  QString chosenLoad;
  QString chosenSave;
  QStringList errors;

 private:
  QTemporaryDir folder_;
};

TEST_F(BlockWindow, LoadShowsTheFirstBlockAndTheWholeTable) {
  const Tables pattern = PatternTables(0);
  LoadPattern();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_TRUE(form.RomLoaded);
  EXPECT_TRUE(form.SaveRom1->isEnabled());
  EXPECT_TRUE(form.Form2()->isVisible());
  EXPECT_TRUE(std::equal(pattern.low.begin(), pattern.low.end(), form.LowTable.begin()));
  EXPECT_TRUE(std::equal(pattern.high.begin(), pattern.high.end(), form.HighTable.begin()));
  // The low bytes are stored plainly, one for each entry, so their size in the image equals the
  // entry count. The high bytes are run-length packed, so the size expected for them comes from
  // encoding the same data.
  EXPECT_EQ(form.LowTableSize, std::size_t{3328});
  EXPECT_EQ(form.HighStreamSize, rom::EncodeRleStream(pattern.high).size());
  ExpectBlockShown(kFirstBlockStart, pattern);
  // The pixel comparison above tells the quadrants apart.
  for (int q = 1; q < 4; ++q)
    EXPECT_NE(QuadrantPixels(form.BlockCanvas, q), QuadrantPixels(form.BlockCanvas, 0));
  // The canvas has a seventeenth line below the 16 by 16 block; zero is the value of a pixel that
  // has not been drawn.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(form.BlockCanvas.Pixel(x, 16), 0u) << "line 16 is never drawn";
}

TEST_F(BlockWindow, PageKeysBrowseTheBlocksAndStopAtBothEnds) {
  struct Step {
    Qt::Key key;
    int times;
    Qt::KeyboardModifiers modifiers;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int start;
  };
  // A page is one block of four entries: 64 presses move 256 entries, from 2304 to 2560, and 255
  // presses move 1020, to 3324. The case with 300 presses shows that those beyond the end are not
  // saved up, since a single Page Up then gives 3320. Shift and Ctrl make no difference.
  const Case cases[] = {
      {"one Page Down", {{Qt::Key_PageDown, 1, Qt::NoModifier}}, 2308},
      {"64 Page Downs", {{Qt::Key_PageDown, 64, Qt::NoModifier}}, 2560},
      {"255 Page Downs reach the last block", {{Qt::Key_PageDown, 255, Qt::NoModifier}}, 3324},
      {"one more stays there", {{Qt::Key_PageDown, 256, Qt::NoModifier}}, 3324},
      {"Page Up on the first block", {{Qt::Key_PageUp, 1, Qt::NoModifier}}, 2304},
      {"back one block", {{Qt::Key_PageDown, 3, Qt::NoModifier}, {Qt::Key_PageUp, 1, Qt::NoModifier}}, 2312},
      {"Page Up from the last block", {{Qt::Key_PageDown, 300, Qt::NoModifier}, {Qt::Key_PageUp, 1, Qt::NoModifier}}, 3320},
      {"Shift with Page Down", {{Qt::Key_PageDown, 2, Qt::ShiftModifier}}, 2312},
      {"Ctrl with Page Down", {{Qt::Key_PageDown, 2, Qt::ControlModifier}}, 2312},
      {"Ctrl+Shift with Page Up", {{Qt::Key_PageDown, 2, Qt::NoModifier},
                                  {Qt::Key_PageUp, 1, Qt::ControlModifier | Qt::ShiftModifier}}, 2308},
  };
  const Tables pattern = PatternTables(0);
  LoadPattern();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading again returns to the first block, so that each case counts its presses from 2304.
    form.LoadRomFile(chosenLoad);
    for (const Step& step : c.steps) PressKeys(step.key, step.times, step.modifiers);
    ExpectBlockShown(c.start, pattern);
  }
}

TEST_F(BlockWindow, OtherKeysLeaveTheBlockAlone) {
  const Tables pattern = PatternTables(0);
  LoadPattern();
  // Two blocks in, there is room to move both ways; from the first block a move backwards would go
  // unnoticed.
  PressKeys(Qt::Key_PageDown, 2);
  const Qt::Key keys[] = {Qt::Key_Home, Qt::Key_End,  Qt::Key_Up,    Qt::Key_Down,
                          Qt::Key_Left, Qt::Key_Right, Qt::Key_Space, Qt::Key_Return};
  for (const Qt::Key key : keys) {
    PressKeys(key, 1);
    PressKeys(key, 1, Qt::ControlModifier);
  }
  ExpectBlockShown(2312, pattern);
}

TEST_F(BlockWindow, NothingActsBeforeALoad) {
  TForm2* picker = form.Form2();
  picker->SelectedTile = 7;
  // A copy of the first 64 preview pixels, taken after the tile was set, so the later comparison
  // covers just what the cancelled dialog, the keys and the clicks do.
  const std::vector<std::uint32_t> preview(picker->PreviewCanvas.Bits(), picker->PreviewCanvas.Bits() + 64);
  chosenLoad.clear();  // a cancelled open dialog
  form.LoadRom1Click();
  PressKeys(Qt::Key_PageDown, 3);
  PressKeys(Qt::Key_PageUp, 1);
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    Click(button, 0, 0);
    Click(button, 15, 15);
  }
  EXPECT_FALSE(form.RomLoaded);
  EXPECT_FALSE(form.SaveRom1->isEnabled());
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(form.BlockStart, kFirstBlockStart);
  // The labels already describe the first block before a load: 2304 is 9 times 256 with nothing
  // left over.
  EXPECT_EQ(form.Label3->text(), "9");
  EXPECT_EQ(form.Label4->text(), "0");
  EXPECT_TRUE(std::all_of(form.LowTable.begin(), form.LowTable.end(), [](auto b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(form.HighTable.begin(), form.HighTable.end(), [](auto b) { return b == 0; }));
  for (int q = 0; q < 4; ++q) EXPECT_EQ(QuadrantPixels(form.BlockCanvas, q), std::vector<std::uint32_t>(64, 0u));
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(picker->SelectedTile, 7);
  EXPECT_FALSE(picker->CheckBox1->isChecked());
  EXPECT_FALSE(picker->CheckBox2->isChecked());
  // The test does not write to this field, so the 7 is the palette text the picker had from the
  // start, separate from tile 7 chosen above.
  EXPECT_EQ(picker->Edit1->text(), "7");
  EXPECT_EQ(std::vector<std::uint32_t>(picker->PreviewCanvas.Bits(), picker->PreviewCanvas.Bits() + 64), preview);
}

// Clicks act on the block shown, so the cases run on the second block.
TEST_F(BlockWindow, LeftClickPlacesOnTheClickedQuadrantOnly) {
  struct Case {
    int x, y;
    int quadrant;  // -1: outside the block, nothing changes
  };
  const Case cases[] = {{0, 0, 0},   {7, 7, 0},   {8, 0, 1},  {0, 8, 2},   {15, 15, 3},
                        {15, 0, 1},  {0, 15, 2},  {16, 0, -1}, {0, 16, -1}, {47, 47, -1}};
  LoadPattern();
  PressKeys(Qt::Key_PageDown, 1);
  const int start = form.BlockStart;
  // Chosen once for the whole loop, so the cases also rely on the picker keeping its choice
  // through the reloads below. Tile 40 in palette 6 differs from each entry of the second block,
  // whose tiles are 260 to 263 in palette 4.
  const rom::TileEntry placed = ChooseInPicker(40, 6, true, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.x << "," << c.y);
    // The expected tables start as a copy of the current ones and get at most one changed entry.
    // Comparing whole tables afterwards also catches a write to some other block.
    Tables expected = FormTables();
    const rom::PixelCanvas before = form.BlockCanvas;
    Click(Qt::LeftButton, c.x, c.y);
    if (c.quadrant >= 0) {
      const rom::PackedEntry packed = rom::PackTileEntry(placed);
      expected.low[start + c.quadrant] = packed.low;
      expected.high[start + c.quadrant] = packed.high;
    }
    EXPECT_EQ(FormTables().low, expected.low);
    EXPECT_EQ(FormTables().high, expected.high);
    for (int q = 0; q < 4; ++q) {
      // For a click outside, the quadrant is -1 and matches no q, so all four are compared with
      // the picture from before the click.
      const auto shown = q == c.quadrant ? DrawnQuadrant(placed, q, PatternGraphics()) : QuadrantPixels(before, q);
      EXPECT_EQ(QuadrantPixels(form.BlockCanvas, q), shown) << "quadrant " << q;
    }
    form.LoadRomFile(chosenLoad);  // fresh tables for the next case
    PressKeys(Qt::Key_PageDown, 1);
  }
}

TEST_F(BlockWindow, TwoByTwoGroupStaysInsideTheBlock) {
  struct Case {
    int x, y;
    std::vector<int> quadrants;
  };
  // The group reaches right and down from the clicked quadrant and is cut at the block's edge. A
  // click in quadrant 1 fills 1 and 3, not the entries of a neighbouring block.
  const Case cases[] = {{0, 0, {0, 1, 2, 3}}, {8, 0, {1, 3}}, {0, 8, {2, 3}}, {15, 15, {3}}};
  LoadPattern();
  // The last block is included because its quadrant 3 is entry 3327, the end of the table, where a
  // group that was not cut would write beyond the arrays.
  for (const int block : {kFirstBlockStart, kLastBlockStart}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "block " << block << ", click at " << c.x << "," << c.y);
      form.LoadRomFile(chosenLoad);
      // Turns an entry distance into key strokes: none for the first block, and (3324 - 2304) / 4
      // = 255 for the last.
      PressKeys(Qt::Key_PageDown, (block - kFirstBlockStart) / 4);
      const rom::TileEntry placed = ChooseInPicker(300, 5, false, true);
      form.Form2()->CheckBox3->setChecked(true);
      Tables expected = FormTables();
      Click(Qt::LeftButton, c.x, c.y);
      const rom::PackedEntry packed = rom::PackTileEntry(placed);
      for (const int q : c.quadrants) {
        expected.low[block + q] = packed.low;
        expected.high[block + q] = packed.high;
        EXPECT_EQ(QuadrantPixels(form.BlockCanvas, q), DrawnQuadrant(placed, q, PatternGraphics()));
      }
      EXPECT_EQ(FormTables().low, expected.low);
      EXPECT_EQ(FormTables().high, expected.high);
    }
  }
}

TEST_F(BlockWindow, PlacingReplacesBothBytesAndClearsPriority) {
  LoadPattern();
  const int p = kFirstBlockStart;  // mirrored, prioritised, palette 4
  // Makes sure the entry has priority to begin with; otherwise the check that placing clears it
  // would prove nothing. Entry 2304 has it because 2304 divides by 3.
  ASSERT_NE(form.HighTable[p] & 0x20, 0);
  // Differs from the old entry in each field checked below: tile 3 for 256, palette 1 for 4, and
  // no vertical mirroring where there was some. A leftover high byte would therefore show up.
  const rom::TileEntry placed = ChooseInPicker(3, 1, false, false);
  Click(Qt::LeftButton, 0, 0);
  const rom::TileEntry stored = rom::UnpackTileEntry(form.HighTable[p], form.LowTable[p]);
  EXPECT_FALSE(stored.Priority);
  EXPECT_FALSE(stored.FlipX);
  EXPECT_FALSE(stored.FlipY);
  EXPECT_EQ(stored.Palette, placed.Palette);
  EXPECT_EQ(stored.Tile, placed.Tile);
}

TEST_F(BlockWindow, PickUpFillsThePickerAndPlacingStoresItWithoutPriority) {
  rom::TileEntry picked;
  picked.FlipX = true;
  picked.FlipY = true;
  picked.Priority = true;
  picked.Palette = 6;
  // Above 511, the highest tile the pattern uses, so a pick-up that returns 600 cannot have come
  // from an ordinary pattern entry.
  picked.Tile = 600;
  LoadPattern();
  TForm2* picker = form.Form2();
  for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(button);
    form.LoadRomFile(chosenLoad);
    const rom::PackedEntry packed = PackWithPriority(picked);
    // Written straight into the tables without a redraw, so the view still shows the old quadrant
    // 3 and the pick-up has to take its values from the tables.
    form.HighTable[kFirstBlockStart + 3] = packed.high;
    form.LowTable[kFirstBlockStart + 3] = packed.low;
    const Tables before = FormTables();
    Click(button, 12, 12);
    EXPECT_EQ(FormTables().low, before.low) << "a pick-up changes no entry";
    EXPECT_EQ(FormTables().high, before.high);
    EXPECT_EQ(picker->SelectedTile, 600);
    EXPECT_TRUE(picker->CheckBox1->isChecked());
    EXPECT_TRUE(picker->CheckBox2->isChecked());
    EXPECT_EQ(picker->Edit1->text(), "6");
    // The picker takes over everything but the priority, so its preview is compared with the entry
    // drawn without it.
    rom::TileEntry unprioritised = picked;
    unprioritised.Priority = false;
    EXPECT_EQ(QuadrantPixels(picker->PreviewCanvas, 0), DrawnQuadrant(unprioritised, 0, PatternGraphics()));

    // Places the picked entry in quadrant 2, entry 2306, next to its source, to follow it through
    // the picker and back into the table.
    Click(Qt::LeftButton, 0, 8);
    const rom::TileEntry stored = rom::UnpackTileEntry(form.HighTable[kFirstBlockStart + 2],
                                                       form.LowTable[kFirstBlockStart + 2]);
    EXPECT_EQ(stored.Tile, 600);
    EXPECT_TRUE(stored.FlipX);
    EXPECT_TRUE(stored.FlipY);
    EXPECT_EQ(stored.Palette, 6);
    EXPECT_FALSE(stored.Priority);
  }
}

TEST_F(BlockWindow, SaveAndReloadGiveBackTheEditedTable) {
  const QString path = LoadPattern();
  Tables expected = PatternTables(0);
  const rom::TileEntry first = ChooseInPicker(17, 7, true, true);
  Click(Qt::LeftButton, 8, 8);
  PressKeys(Qt::Key_PageDown, 255);
  // Set after the first click, so that click changes one entry, 2307, and the later one fills the
  // last block's four, 3324 to 3327.
  form.Form2()->CheckBox3->setChecked(true);
  const rom::TileEntry last = ChooseInPicker(511, 4, false, true);
  Click(Qt::LeftButton, 0, 0);
  for (const auto& [p, entry] : {std::pair{kFirstBlockStart + 3, first}, std::pair{3324, last},
                                 std::pair{3325, last}, std::pair{3326, last}, std::pair{3327, last}}) {
    const rom::PackedEntry packed = rom::PackTileEntry(entry);
    expected.low[p] = packed.low;
    expected.high[p] = packed.high;
  }
  // Settles the edits in memory first, so that a mismatch after the reload can be put down to
  // saving or loading.
  ASSERT_EQ(FormTables().low, expected.low);
  ASSERT_EQ(FormTables().high, expected.high);

  // Saves over the file that was loaded, so the old tables in it are the ones being replaced.
  chosenSave = path;
  form.SaveRom1Click();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(form.BlockStart, kLastBlockStart) << "saving leaves the window alone";
  EXPECT_EQ(FormTables().high, expected.high);

  const rom::Bytes saved = ReadBytes(path);
  const std::int64_t low = rom::ReadPointer(saved, rom::BlockLowPointer, "low bytes");
  const std::int64_t high = rom::ReadPointer(saved, rom::BlockHighPointer, "high bytes");
  // The packed high bytes follow directly after the 3328 low bytes, so the two are written as one
  // piece, and both bank fields must hold the same value.
  EXPECT_EQ(high, low + 3328);
  EXPECT_EQ(saved[rom::kBlockLowBankField], saved[rom::kBlockHighBankField]);

  // A separate window has nothing but the file to go by, so its tables show what was really
  // written.
  blockworks::TForm1 reloaded;
  UseFakeDialogs(reloaded);
  ASSERT_TRUE(reloaded.LoadRomFile(path));
  EXPECT_TRUE(std::equal(expected.low.begin(), expected.low.end(), reloaded.LowTable.begin()));
  EXPECT_TRUE(std::equal(expected.high.begin(), expected.high.end(), reloaded.HighTable.begin()));
}

TEST_F(BlockWindow, SaveIntoAFullImageGrowsItOneStep) {
  const QString path = LoadPattern();
  // The growth expected below, from 512K to 1M, holds just for this starting size.
  ASSERT_EQ(PatternImage().size(), std::size_t{rom::kSize512K});
  ChooseInPicker(9, 5, false, false);
  Click(Qt::LeftButton, 0, 0);
  const Tables edited = FormTables();
  chosenSave = path;
  form.SaveRom1Click();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  const rom::Bytes saved = ReadBytes(path);
  EXPECT_EQ(saved.size(), std::size_t{rom::kSize1M});
  // The new tables must lie in the added half, and the pointer in the saved image must lead there.
  EXPECT_GE(rom::ReadPointer(saved, rom::BlockLowPointer, "low bytes"), rom::kSize512K);
  blockworks::TForm1 reloaded;
  UseFakeDialogs(reloaded);
  ASSERT_TRUE(reloaded.LoadRomFile(path));
  EXPECT_TRUE(std::equal(edited.low.begin(), edited.low.end(), reloaded.LowTable.begin()));
  EXPECT_TRUE(std::equal(edited.high.begin(), edited.high.end(), reloaded.HighTable.begin()));
}

struct FailedSaveCase {
  const char* name;
  // Writes the target image (and may make it unwritable); returns a reason
  // to skip, or an empty string.
  std::function<std::string(const QString& path)> prepare;
};

// Names the case in the test list instead of dumping its bytes.
void PrintTo(const FailedSaveCase& failed, std::ostream* out) { *out << failed.name; }

// Adds the parameter to the fixture, so each failing target runs as a test of its own with a new
// window and folder.
class FailedSave : public BlockWindow, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSave, ShowsTheErrorAndLeavesFileAndWindowAlone) {
  LoadPattern();
  ChooseInPicker(77, 4, true, false);
  Click(Qt::LeftButton, 8, 0);
  const Tables edited = FormTables();
  // The empty file merely provides a path; prepare then writes the real target over it.
  const QString target = WriteImage("target.smc", {});
  const std::string skip = GetParam().prepare(target);
  if (!skip.empty()) GTEST_SKIP() << skip;
  // Read after prepare, which is what gives the target its contents.
  const rom::Bytes before = ReadBytes(target);
  // ReadBytes returns nothing for a file it cannot open, and two such results would compare as
  // equal and hide a lost file.
  ASSERT_FALSE(before.empty());
  chosenSave = target;
  form.SaveRom1Click();
  EXPECT_EQ(errors.size(), 1);
  // The comparison is wrapped in EXPECT_TRUE so that a failure does not print two whole images.
  EXPECT_TRUE(ReadBytes(target) == before) << "the file changed";
  EXPECT_EQ(FormTables().low, edited.low);
  EXPECT_EQ(FormTables().high, edited.high);
  EXPECT_TRUE(form.RomLoaded);
}

INSTANTIATE_TEST_SUITE_P(
    BlockWindow, FailedSave,
    ::testing::Values(
        FailedSaveCase{"ReadOnlyFile",
                       [](const QString& path) -> std::string {
                         testsupport::WriteFile(path.toStdString(), PatternImage());
                         // Permissions are dropped after the contents are written, since the write
                         // itself needs them. Root is not held back by them, so the case is
                         // skipped there.
                         QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
                         if (::geteuid() == 0) return "root may write a read-only file";
                         return {};
                       }},
        FailedSaveCase{"OldTablePastTheEnd",
                       [](const QString& path) -> std::string {
                         rom::Bytes image = PatternImage();
                         // This bank value makes the pointer to the old low table lead beyond the
                         // end of a 512K image, so the save has to stop before it changes the
                         // file.
                         image[rom::kBlockLowBankField] = 0x7F;
                         testsupport::WriteFile(path.toStdString(), image);
                         return {};
                       }},
        FailedSaveCase{"NoRoomAndNoFurtherGrowth",
                       [](const QString& path) -> std::string {
                         testsupport::ImagePlan plan = TablePlan(PatternTables(0));
                         plan.size = rom::kSize3M;
                         rom::Bytes image = testsupport::BuildImage(plan);
                         // Overwrites each zero byte from the start of the free area on, so that
                         // no run of zeros is left to take the tables. The image is already 3M,
                         // the size at which the save is expected to give up instead of growing
                         // it.
                         std::replace(image.begin() + rom::kFreeSpaceStart, image.end(), std::uint8_t{0},
                                      std::uint8_t{0xEA});
                         testsupport::WriteFile(path.toStdString(), image);
                         return {};
                       }}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& tested) { return std::string(tested.param.name); });

TEST_F(BlockWindow, RefusedImageChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(rom::Bytes&)> spoil;
  };
  // Each case spoils a copy of a good image in one way. In the last one the low table is still
  // readable, so the refusal comes from the high stream alone.
  const Case cases[] = {
      {"too short", [](rom::Bytes& image) { image.resize(1000); }},
      {"low table past the end", [](rom::Bytes& image) { image[rom::kBlockLowBankField] = 0x7F; }},
      {"high stream past the end", [](rom::Bytes& image) { image[rom::kBlockHighBankField] = 0x7F; }},
  };
  for (const bool loadedBefore : {false, true}) {
    blockworks::TForm1 window;
    UseFakeDialogs(window);
    if (loadedBefore) {
      ASSERT_TRUE(window.LoadRomFile(WriteImage("good.smc", PatternImage())));
      // Moves to block 2308, so that a refused load which jumped back to the first block would be
      // noticed.
      QTest::keyClick(&window, Qt::Key_PageDown);
    }
    const int start = window.BlockStart;
    const std::array<std::uint8_t, kTableEntries> low = window.LowTable;
    const std::array<std::uint8_t, kTableEntries> high = window.HighTable;
    const QString major = window.Label3->text(), minor = window.Label4->text();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (loadedBefore ? " after a load" : " as the first load"));
      rom::Bytes image = PatternImage();
      c.spoil(image);
      // The list is shared by the cases, so it is emptied to count just the message of this load.
      errors.clear();
      EXPECT_FALSE(window.LoadRomFile(WriteImage("bad.smc", image)));
      EXPECT_EQ(errors.size(), 1);
      EXPECT_FALSE(errors.value(0).isEmpty());
      // A refused file must neither mark an empty window as loaded nor take that state from one
      // that holds an image; saving and the picker's visibility follow the same rule.
      EXPECT_EQ(window.RomLoaded, loadedBefore);
      EXPECT_EQ(window.SaveRom1->isEnabled(), loadedBefore);
      EXPECT_EQ(window.Form2()->isVisible(), loadedBefore);
      EXPECT_EQ(window.BlockStart, start);
      // In the round without an earlier load the tables are still zero, so low bytes stored before
      // the high stream was refused would show here.
      EXPECT_EQ(window.LowTable, low);
      EXPECT_EQ(window.HighTable, high);
      EXPECT_EQ(window.Label3->text(), major);
      EXPECT_EQ(window.Label4->text(), minor);
    }
  }
}

TEST_F(BlockWindow, SecondLoadReturnsToTheFirstBlockAndRedrawsThePicker) {
  LoadPattern();
  // Goes to block 2464, far enough in for the return to 2304 to be visible.
  PressKeys(Qt::Key_PageDown, 40);
  const Tables other = PatternTables(5);
  const QString second = WriteImage("second.smc", testsupport::BuildImage(TablePlan(other)));
  // Created after the first load, so it counts just the signals of the second one. One load must
  // redraw the picker exactly once.
  QSignalSpy redrawn(form.Form2(), &TForm2::Redrawn);
  ASSERT_TRUE(form.LoadRomFile(second));
  EXPECT_EQ(redrawn.count(), 1);
  EXPECT_TRUE(std::equal(other.low.begin(), other.low.end(), form.LowTable.begin()));
  EXPECT_TRUE(std::equal(other.high.begin(), other.high.end(), form.HighTable.begin()));
  // The picture can be checked against PatternGraphics because both images have the same tiles and
  // palettes and differ just in their tables.
  ExpectBlockShown(kFirstBlockStart, other);
}

}  // namespace
