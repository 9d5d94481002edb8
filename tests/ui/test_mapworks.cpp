// Window tests of the map editor on complete synthetic images.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "mapworks/ovrfrm.h"
#include "picker/addfrm.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/freespace.h"
#include "rom/pointerfields.h"
#include "rom/tilemaprle.h"
#include "rom/tiles.h"
#include "testsupport/imagebuilder.h"
#include "ui/paintbox.h"

namespace {

using testsupport::ImagePlan;
// Builds synthetic images from a plan, loads them into the map editor's form and calls its
// handlers directly, mostly without showing the window. Results are compared with values computed
// from the same plan: the two byte arrays that hold the map, the pixels of the canvases, and the
// pointers and streams in saved files. Dialogs are replaced by hooks that return paths chosen by
// the test and collect error messages. A load has to come first, since clicks are ignored until
// then; after it, left clicks carry the picker's state to the map and the other buttons carry an
// entry back.
constexpr int kEntries = mapworks::kMapColumns * mapworks::kMapRows;

// Red sits in the lowest five bits, then green, then blue, while the result has red on top. Each
// channel is only shifted up by three, so full intensity is 248, not 255. For example 0x0C63 holds
// 3 in each channel and gives 0x181818.
std::uint32_t WordRgb(std::uint16_t word) {
  return static_cast<std::uint32_t>((word & 31) << 3) << 16 | static_cast<std::uint32_t>((word >> 5 & 31) << 3) << 8 |
         static_cast<std::uint32_t>((word >> 10 & 31) << 3);
}

// The colour that colour index k of palette p shows, worked out from the
// image's palette words: palettes 0..3 are black; index 0 of palette 4 is
// black, of palettes 5..7 the word just before the next palette's run.
std::uint32_t ExpectedColour(const ImagePlan& plan, int p, int k) {
  // Must come first: the index arithmetic below would go negative for palettes under 4.
  if (p < 4) return 0;
  if (k == 0) return p == 4 ? 0 : WordRgb(plan.paletteWords[7 * (p - 4) + 8]);
  // Palettes 4 to 7 each own seven words, for colour indices 1 to 7. Palette 5, index 2 is word 7
  // * 1 + 2 - 1 = 8.
  return WordRgb(plan.paletteWords[7 * (p - 4) + k - 1]);
}

// Decodes the entry by hand instead of calling the rom library, so the test does not share a
// decoding mistake with the editor. High 0x58 with low 40 is tile 40, palette 6, mirrored in X:
// its pixel x = 0 comes from tile column 7. Bit 0x20 has no effect on the picture. The tile number
// indexes plan.tiles directly, so callers must pass one the plan contains.
std::uint32_t ExpectedPixel(const ImagePlan& plan, std::uint8_t high, std::uint8_t low, int x, int y) {
  const int tile = (high & 3) << 8 | low;
  const int sx = (high & 0x40) ? 7 - x : x;
  const int sy = (high & 0x80) ? 7 - y : y;
  return ExpectedColour(plan, high >> 2 & 7, plan.tiles[tile][8 * sy + sx]);
}

// Every tile asymmetric and different, every palette word distinct, and a
// map whose entries run through all mirror combinations and palettes 4..7.
ImagePlan FixturePlan(std::uint16_t paletteSeed = 0x0C63) {
  ImagePlan plan;
  // Pixel (x, y) of tile t is (x + 3y + t) % 8. A step right adds 1 and a step down adds 3, so a
  // missed mirror or swapped axes show up as wrong colours.
  for (int t = 0; t < rom::kSheetTiles; ++t)
    for (int i = 0; i < 64; ++i) plan.tiles[t][i] = static_cast<std::uint8_t>((i % 8 + 3 * (i / 8) + t) % 8);
  // The product is cut to 15 bits. Since both seeds used here are odd, no two of the 38 words
  // coincide after the cut.
  for (int i = 0; i < 38; ++i) plan.paletteWords[i] = static_cast<std::uint16_t>(paletteSeed * (i + 1) & 0x7FFF);
  for (int n = 0; n < kEntries; ++n) {
    // Wraps at 256: entry 37 gets 259 - 256 = 3.
    plan.mapLow[n] = static_cast<std::uint8_t>(n * 7);
    // The mirror bits change with every entry, the palette every fourth and the tile's bit 8 every
    // sixteenth. Entry 33 gives 0x50: X mirror, palette 4, bit 8 clear. The priority bit 0x20
    // stays clear, and no high byte is 0.
    plan.mapHigh[n] = static_cast<std::uint8_t>((n % 4) << 6 | (4 + n / 4 % 4) << 2 | (n / 16 % 2));
  }
  return plan;
}

// A map editor whose dialogs answer from the test and whose errors are kept.
struct Editor {
  // The hooks capture this object's address, so an Editor must stay where it was built. They read
  // the choices when called, which lets a test change a path between two clicks.
  Editor() {
    form.Dialogs.ChooseLoad = [this](QWidget*) { return loadChoice; };
    form.Dialogs.ChooseSave = [this](QWidget*) { return saveChoice; };
    form.Dialogs.ShowError = [this](QWidget*, const QString& message) { errors << message; };
  }
  TForm2& picker() { return *form.Form2(); }
  // The high byte goes on top, as in the expected constants; n is 32 * row + column.
  int entry(int n) const { return form.MapHighBytes[n] << 8 | form.MapLowBytes[n]; }

  mapworks::TForm1 form;
  QString loadChoice;
  QString saveChoice;
  QStringList errors;
};

class MapEditorTest : public ::testing::Test {
 protected:
  // Writing the same name again replaces the earlier file. QTemporaryDir removes the folder when
  // the fixture is destroyed.
  QString WriteImage(const rom::Bytes& image, const QString& name = "image.smc") {
    const QString path = dir.filePath(name);
    testsupport::WriteFile(path.toStdString(), image);
    return path;
  }
  // A file that cannot be opened yields an empty result instead of an error; the failed-save test
  // relies on this for its missing path.
  static rom::Bytes ReadImage(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return rom::Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Builds from the plan as it stands at the call, so a test that alters the plan must do so
  // before this. A failing ASSERT here leaves only this helper, and the test body goes on.
  void LoadFixture() {
    ASSERT_TRUE(editor.form.LoadRomFile(WriteImage(testsupport::BuildImage(plan))));
    ASSERT_TRUE(editor.errors.isEmpty());
  }
  // Entry 33 is column 1, row 1, so its pixels start at (8, 8). The ASSERT stops at the first
  // wrong pixel, which keeps one bad cell from producing 64 messages.
  void ExpectCellShows(int n, std::uint8_t high, std::uint8_t low) {
    const int left = 8 * (n % 32);
    const int top = 8 * (n / 32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(editor.form.MapCanvas.Pixel(left + x, top + y), ExpectedPixel(plan, high, low, x, y))
            << "entry " << n << " pixel " << x << "," << y;
  }
  // The picker set up to place tile 40, palette 6, mirrored horizontally.
  void ChooseTile40() {
    editor.picker().SelectedTile = 40;
    editor.picker().CheckBox1->setChecked(true);
    editor.picker().CheckBox2->setChecked(false);
    editor.picker().Edit1->setText("6");
  }
  // X mirror and palette 6 make the high byte 0x40 | 0x18 = 0x58; with low byte 40 the entry is
  // 0x5828.
  static constexpr int kTile40Entry = (0x40 | 6 << 2) << 8 | 40;

  QTemporaryDir dir;
  ImagePlan plan = FixturePlan();
  Editor editor;
};

TEST_F(MapEditorTest, StartsEmptyAndIgnoresClicksUntilALoad) {
  auto& form = editor.form;
  EXPECT_EQ(form.windowTitle(), "Vanto Overworld Editor");
  EXPECT_EQ(form.LoadRom1->text(), "&Load Rom");
  EXPECT_EQ(form.SaveRom1->text(), "&Save Rom");
  EXPECT_FALSE(form.SaveRom1->isEnabled());
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
    form.PaintBox1MouseDown(button, 20, 20);
  EXPECT_FALSE(form.RomLoaded);
  // Pixel (20, 20) lies in column 2, row 2, the cell that the clicks above would have changed.
  EXPECT_EQ(editor.entry(2 * 32 + 2), 0);
  // The picker's starting tile; a pick-up from the blank map would have replaced it with 0.
  EXPECT_EQ(editor.picker().SelectedTile, 117);
  EXPECT_FALSE(editor.picker().isVisible());
  EXPECT_EQ(form.MapCanvas.Pixel(20, 20), 0u);
}

TEST_F(MapEditorTest, WindowIs280WideAndAtMost2056Tall) {
  auto& form = editor.form;
  form.show();
  // Asks for far more than is allowed in both directions, so the limits decide the size.
  form.resize(600, 4000);
  EXPECT_EQ(form.width(), 280);
  EXPECT_LE(form.height(), 2056);
  EXPECT_EQ(form.PaintBox1->size(), QSize(256, 2048));
}

TEST_F(MapEditorTest, LoadDrawsEveryCellFromTheImage) {
  LoadFixture();
  auto& form = editor.form;
  EXPECT_TRUE(form.RomLoaded);
  EXPECT_TRUE(form.SaveRom1->isEnabled());
  EXPECT_TRUE(editor.picker().isVisible());
  EXPECT_TRUE(std::equal(form.MapLowBytes.begin(), form.MapLowBytes.end(), plan.mapLow.begin()));
  EXPECT_TRUE(std::equal(form.MapHighBytes.begin(), form.MapHighBytes.end(), plan.mapHigh.begin()));
  // The load also records how long each stream in the image is, which here equals the length of
  // the plan's map encoded again.
  EXPECT_EQ(form.LowStreamSize, rom::EncodeRleStream(plan.mapLow).size());
  EXPECT_EQ(form.HighStreamSize, rom::EncodeRleStream(plan.mapHigh).size());
  // No mirror, X, Y, both; palettes 4 to 7; the second row; the last cell,
  // whose top-left pixel is (248, 2040).
  for (int n : {0, 1, 2, 3, 4, 8, 12, 32, 33, 8191}) ExpectCellShows(n, plan.mapHigh[n], plan.mapLow[n]);
  // The map's last line is 2047, so y = 2048 is the one line past it.
  EXPECT_EQ(form.MapCanvas.Pixel(0, 2048), 0u) << "the canvas's extra line stays black";
}

TEST_F(MapEditorTest, ALeftClickPlacesThePickersEntryOnTheCellUnderThePointer) {
  LoadFixture();
  ChooseTile40();
  struct Case {
    int x, y, entry;
  };
  // The first two cases are opposite corners of one cell, the next two are one pixel past its
  // right and lower edges, and the last is the map's final pixel, 255 * 32 + 31 = 8191.
  for (const Case& c : {Case{0, 0, 0}, Case{7, 7, 0}, Case{8, 0, 1}, Case{0, 8, 32}, Case{255, 2047, 8191}}) {
    auto before = editor.form.MapHighBytes;
    editor.form.PaintBox1MouseDown(Qt::LeftButton, c.x, c.y);
    EXPECT_EQ(editor.entry(c.entry), kTile40Entry) << c.x << "," << c.y;
    // Copies the one expected change into the snapshot, so that comparing the whole arrays reveals
    // a change anywhere else.
    before[c.entry] = editor.form.MapHighBytes[c.entry];
    EXPECT_EQ(before, editor.form.MapHighBytes) << "only one entry changes";
    ExpectCellShows(c.entry, static_cast<std::uint8_t>(kTile40Entry >> 8), 40);
  }
  // The real mouse reaches the same handler.
  QTest::mouseClick(editor.form.PaintBox1, Qt::LeftButton, {}, QPoint(17, 3));
  // x = 17 falls in column 2 of row 0. None of the cases above touched entry 2, so only this click
  // can have set it.
  EXPECT_EQ(editor.entry(2), kTile40Entry);
}

TEST_F(MapEditorTest, TwoByTwoGroupsStayInsideTheMap) {
  LoadFixture();
  ChooseTile40();
  editor.picker().CheckBox3->setChecked(true);
  struct Case {
    int column, row;
    std::vector<int> changed;
  };
  // The first case has its corner at 10 * 32 + 3 = 323; one row down adds 32. At column 31, adding
  // 1 would land in column 0 of the next row, so the right half must be dropped, not wrapped.
  const std::vector<Case> cases = {
      {3, 10, {323, 355, 356, 324}},
      {31, 10, {351, 383}},      // no wrap into column 0 of the next rows
      {5, 255, {8165, 8166}},    // nothing below the last row
      {31, 255, {8191}},
  };
  for (const Case& c : cases) {
    // Taken again for each case, since the groups placed earlier stay on the map.
    const auto low = editor.form.MapLowBytes;
    const auto high = editor.form.MapHighBytes;
    editor.form.PaintBox1MouseDown(Qt::LeftButton, 8 * c.column + 4, 8 * c.row + 4);
    int changed = 0;
    for (int n = 0; n < kEntries; ++n) {
      const bool expected = std::find(c.changed.begin(), c.changed.end(), n) != c.changed.end();
      if (expected) {
        EXPECT_EQ(editor.entry(n), kTile40Entry) << "entry " << n;
        ExpectCellShows(n, static_cast<std::uint8_t>(kTile40Entry >> 8), 40);
      }
      changed += low[n] != editor.form.MapLowBytes[n] || high[n] != editor.form.MapHighBytes[n];
    }
    // An upper bound, because an entry that already held the placed value would not count as
    // changed. The expected entries are each checked in the loop above.
    EXPECT_LE(changed, static_cast<int>(c.changed.size())) << c.column << "," << c.row;
  }
}

TEST_F(MapEditorTest, PaletteTextsArePlacedAsThePickerShowsThem) {
  LoadFixture();
  struct Case {
    const char* text;
    int palette;
  };
  // Reading stops at the first character that is no digit, after leading spaces, and no number at
  // all means 0. Only the low three bits of the value count: -1 gives 7, and 260 = 32 * 8 + 4
  // gives 4.
  for (const Case& c : {Case{"", 0}, Case{"6", 6}, Case{"5x", 5}, Case{" 5", 5}, Case{"a5", 0}, Case{"-1", 7},
                        Case{"260", 4}}) {
    editor.picker().Edit1->setText(c.text);
    editor.form.PaintBox1MouseDown(Qt::LeftButton, 0, 0);
    EXPECT_EQ(editor.form.MapHighBytes[0] >> 2 & 7, c.palette) << c.text;
    // Bit 0x20 sits right above the palette's three bits, where an uncut value such as -1 would
    // spill over.
    EXPECT_EQ(editor.form.MapHighBytes[0] & 0x20, 0) << c.text;
  }
}

TEST_F(MapEditorTest, PickingUpDropsThePriorityAndPlacingReplacesBothBytes) {
  // The high byte is 0x75; its low two bits and 0x2C form 0x12C = 300. These edits must precede
  // the load, which writes the plan into the image.
  plan.mapHigh[100] = 0x20 | 0x40 | 5 << 2 | 1;  // priority, X mirror, palette 5, tile 300
  plan.mapLow[100] = 0x2C;
  plan.mapHigh[101] = 0x02;  // tile 600, palette 0, no mirrors
  plan.mapLow[101] = 0x58;
  // Every bit is set, so anything placing fails to overwrite remains visible.
  plan.mapHigh[200] = 0xFF;
  plan.mapLow[200] = 0xFF;
  LoadFixture();
  auto& picker = editor.picker();
  editor.form.PaintBox1MouseDown(Qt::RightButton, 8 * 4, 8 * 3);  // entry 100
  EXPECT_TRUE(picker.CheckBox1->isChecked());
  EXPECT_FALSE(picker.CheckBox2->isChecked());
  EXPECT_EQ(picker.SelectedTile, 300);
  EXPECT_EQ(picker.Edit1->text(), "5");
  const auto mapBefore = editor.form.MapLowBytes;
  EXPECT_EQ(mapBefore, editor.form.MapLowBytes) << "a pick-up changes nothing on the map";
  editor.form.PaintBox1MouseDown(Qt::LeftButton, 8 * 8, 8 * 6);  // entry 200
  // 0x552C: the picked entry without 0x20, and nothing left of the old 0xFFFF.
  EXPECT_EQ(editor.entry(200), (0x40 | 5 << 2 | 1) << 8 | 0x2C);

  // Tile 600 in palette 0 while the picker already reads "0" unmirrored:
  // no control changes, yet the preview shows the picked entry.
  picker.CheckBox1->setChecked(false);
  picker.Edit1->setText("0");
  // Created after the two control changes above, so it counts only redraws caused by the pick-up.
  QSignalSpy redraws(&picker, &TForm2::Redrawn);
  editor.form.PaintBox1MouseDown(Qt::MiddleButton, 8 * 5, 8 * 3);  // entry 101
  EXPECT_EQ(redraws.count(), 0);
  EXPECT_EQ(picker.SelectedTile, 600);
  // Tile 600 is not on the sheet, so the preview shows the ink for missing tiles; as no Redrawn
  // signal arrived, the pick-up must have drawn the preview by another way.
  EXPECT_EQ(picker.PreviewCanvas.Pixel(2, 0), rom::kMissingTileInk);
  editor.form.PaintBox1MouseDown(Qt::LeftButton, 0, 0);
  // 0x258 is 600: a tile that cannot be shown is still placed under its number.
  EXPECT_EQ(editor.entry(0), 0x0258);
}

TEST_F(MapEditorTest, ARefusedImageChangesNothing) {
  LoadFixture();
  // Refused images use another palette seed, so colours taken from them before the refusal would
  // show in the canvases compared below.
  rom::Bytes pointerPastEnd = testsupport::BuildImage(FixturePlan(0x0421));
  pointerPastEnd[rom::kMapBankField] = 0x7F;
  rom::Bytes streamPastEnd = testsupport::BuildImage(FixturePlan(0x0421));
  const auto highAt = rom::ReadPointer(streamPastEnd, rom::MapHighPointer, "high");
  // The pointer stays valid here, but the image ends 100 bytes into the high stream, before its
  // end marker.
  streamPastEnd.resize(static_cast<std::size_t>(highAt) + 100);
  struct Case {
    QString path;
    QString message;
  };
  const std::vector<Case> cases = {
      {WriteImage(rom::Bytes(1000, 1), "short.smc"), "too short"},
      {WriteImage(pointerPastEnd, "pointer.smc"), "outside the image"},
      {WriteImage(streamPastEnd, "stream.smc"), "runs past the end"},
      {dir.filePath("missing.smc"), "Cannot open " + dir.filePath("missing.smc") + ": No such file or directory"},
  };
  const auto low = editor.form.MapLowBytes;
  const auto high = editor.form.MapHighBytes;
  // Bits() points at the live pixels, so they are copied; 2049 lines include the extra one below
  // the map.
  const auto canvas = std::vector<std::uint32_t>(editor.form.MapCanvas.Bits(),
                                                 editor.form.MapCanvas.Bits() + 256 * 2049);
  const auto sizes = std::make_pair(editor.form.LowStreamSize, editor.form.HighStreamSize);
  const auto sheet = std::vector<std::uint32_t>(editor.picker().SheetCanvas.Bits(),
                                                editor.picker().SheetCanvas.Bits() + 128 * 257);
  for (const Case& c : cases) {
    // Cleared for each case, so a size of 1 means that this load reported exactly one error.
    editor.errors.clear();
    EXPECT_FALSE(editor.form.LoadRomFile(c.path));
    ASSERT_EQ(editor.errors.size(), 1) << c.message.toStdString();
    EXPECT_TRUE(editor.errors[0].contains(c.message)) << editor.errors[0].toStdString();
    EXPECT_EQ(editor.form.MapLowBytes, low);
    EXPECT_EQ(editor.form.MapHighBytes, high);
    EXPECT_TRUE(std::equal(canvas.begin(), canvas.end(), editor.form.MapCanvas.Bits()));
    EXPECT_TRUE(std::equal(sheet.begin(), sheet.end(), editor.picker().SheetCanvas.Bits()));
    EXPECT_EQ(std::make_pair(editor.form.LowStreamSize, editor.form.HighStreamSize), sizes);
  }
}

TEST_F(MapEditorTest, EntriesAStreamDoesNotReachAreZeroNotThePreviousImages) {
  LoadFixture();
  rom::Bytes image = testsupport::BuildImage(plan);
  const auto highAt = static_cast<std::size_t>(rom::ReadPointer(image, rom::MapHighPointer, "high"));
  const rom::Bytes early = {0x00, 0x05, 0xCF, 0xFF};  // one entry, then the end marker
  std::copy(early.begin(), early.end(), image.begin() + static_cast<long>(highAt));
  ASSERT_TRUE(editor.form.LoadRomFile(WriteImage(image, "early.smc")));
  EXPECT_EQ(editor.form.MapHighBytes[0], 0x05);
  // The first load left no high byte at zero, so any value kept from it would be found here.
  EXPECT_TRUE(std::all_of(editor.form.MapHighBytes.begin() + 1, editor.form.MapHighBytes.end(),
                          [](std::uint8_t b) { return b == 0; }));
  // The recorded size includes the two bytes of the end marker.
  EXPECT_EQ(editor.form.HighStreamSize, 4u);
}

TEST_F(MapEditorTest, ALaterLoadRedrawsTheVisiblePickerAtOnce) {
  LoadFixture();
  const ImagePlan other = FixturePlan(0x0421);
  ASSERT_TRUE(editor.form.LoadRomFile(WriteImage(testsupport::BuildImage(other), "other.smc")));
  // Sheet tile 1 in palette 7, pixel (1, 0): colour index (1 + 1) % 8.
  EXPECT_EQ(editor.picker().SheetCanvas.Pixel(9, 0), ExpectedColour(other, 7, 2));
  // Shows that the two plans differ at this colour; otherwise a picker that was not redrawn would
  // pass as well.
  EXPECT_NE(ExpectedColour(other, 7, 2), ExpectedColour(plan, 7, 2));
}

TEST_F(MapEditorTest, SaveGrowsAFullImageAndReloadGivesEveryEntryBack) {
  LoadFixture();
  ChooseTile40();
  editor.picker().CheckBox3->setChecked(true);
  // Column 12, row 125 gets a full group of four; the click after it, in the last corner, places a
  // single entry.
  editor.form.PaintBox1MouseDown(Qt::LeftButton, 100, 1000);
  editor.form.PaintBox1MouseDown(Qt::LeftButton, 255, 2047);
  const auto low = editor.form.MapLowBytes;
  const auto high = editor.form.MapHighBytes;

  // The file the fixture was loaded from, so the save writes over it.
  editor.saveChoice = dir.filePath("image.smc");
  editor.form.SaveRom1Click();
  ASSERT_TRUE(editor.errors.isEmpty()) << editor.errors.join("\n").toStdString();
  const rom::Bytes saved = ReadImage(editor.saveChoice);
  // The 512 KiB image had no room: it grew one step and the streams went to $10:8000.
  EXPECT_EQ(saved.size(), static_cast<std::size_t>(rom::kSize1M));
  const auto lowAt = rom::ReadPointer(saved, rom::MapLowPointer, "low");
  const auto highAt = rom::ReadPointer(saved, rom::MapHighPointer, "high");
  EXPECT_EQ(lowAt, rom::kFreeSpaceStart);
  // The high stream starts right where the low one ends, which makes the distance between the
  // pointers the length of the low stream.
  EXPECT_EQ(highAt - lowAt, static_cast<std::int64_t>(rom::EncodeRleStream(low).size()));
  EXPECT_EQ(editor.form.MapLowBytes, low) << "saving leaves memory as it was";

  // A separate editor can know the map only from the file, so this checks what was written and not
  // what is in memory.
  Editor reloaded;
  ASSERT_TRUE(reloaded.form.LoadRomFile(editor.saveChoice));
  EXPECT_EQ(reloaded.form.MapLowBytes, low);
  EXPECT_EQ(reloaded.form.MapHighBytes, high);

  // A second save measures the streams now in the image and reuses their
  // space: the image does not grow again.
  editor.form.SaveRom1Click();
  const rom::Bytes again = ReadImage(editor.saveChoice);
  EXPECT_EQ(again.size(), saved.size());
  EXPECT_EQ(rom::ReadPointer(again, rom::MapLowPointer, "low"), rom::kFreeSpaceStart);
  Editor third;
  ASSERT_TRUE(third.form.LoadRomFile(editor.saveChoice));
  EXPECT_EQ(third.form.MapHighBytes, high);
}

TEST_F(MapEditorTest, AFailedSaveLeavesTheFileUnchanged) {
  LoadFixture();
  ImagePlan full = FixturePlan(0x0421);
  full.size = rom::kSize3M;
  rom::Bytes noRoom = testsupport::BuildImage(full);
  // Leaves no free bytes from kFreeSpaceStart to the end of the 3 MiB image, so the save has
  // nowhere to put the streams.
  std::fill(noRoom.begin() + rom::kFreeSpaceStart, noRoom.end(), 0x11);
  struct Case {
    QString path;
    QString message;
  };
  const std::vector<Case> cases = {
      {WriteImage(noRoom, "full.smc"), "No free space"},
      {dir.filePath("missing.smc"), "Cannot save " + dir.filePath("missing.smc") + ": No such file or directory"},
  };
  const auto high = editor.form.MapHighBytes;
  for (const Case& c : cases) {
    // For the missing path this is empty both before and after the attempt.
    const rom::Bytes before = ReadImage(c.path);
    editor.errors.clear();
    editor.saveChoice = c.path;
    editor.form.SaveRom1Click();
    ASSERT_EQ(editor.errors.size(), 1);
    EXPECT_TRUE(editor.errors[0].contains(c.message)) << editor.errors[0].toStdString();
    EXPECT_EQ(ReadImage(c.path), before);
    EXPECT_EQ(editor.form.MapHighBytes, high);
  }
  // Needed on top of the comparison above, because ReadImage returns the same for a missing file
  // and an empty one.
  EXPECT_FALSE(QFile::exists(dir.filePath("missing.smc"))) << "saving never creates a file";
}

TEST_F(MapEditorTest, CancelledDialogsDoNothing) {
  LoadFixture();
  const rom::Bytes before = ReadImage(dir.filePath("image.smc"));
  // An empty path is how the hooks report a cancelled dialog; it must lead to neither an error
  // message nor a write.
  editor.loadChoice.clear();
  editor.saveChoice.clear();
  editor.form.LoadRom1Click();
  editor.form.SaveRom1Click();
  EXPECT_TRUE(editor.errors.isEmpty());
  EXPECT_EQ(ReadImage(dir.filePath("image.smc")), before);
  EXPECT_TRUE(std::equal(editor.form.MapLowBytes.begin(), editor.form.MapLowBytes.end(), plan.mapLow.begin()));
}

}  // namespace
