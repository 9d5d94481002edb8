// The tools and the commands on regions in both main windows: each gesture
// as a row of a table (what the user does, which cells change, what Undo
// says and that it restores them), the selection and its keys, copy and
// paste through the clipboard between the two editors, Cut and Fill
// Selection.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "blockworks/blockwindow.h"
#include "editor/finduses.h"
#include "editor/gridview.h"
#include "editor/regioncommands.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "picker/tilesheetview.h"
#include "rom/blocks.h"
#include "rom/entrytable.h"
#include "rom/render.h"
#include "rom/stamp.h"
#include "rom/stampformats.h"
#include "rom/tileentry.h"
#include "ui/canvasimage.h"
#include "windowtest.h"

namespace {

using rom::GridCell;
using windowtest::Drive;

// Two words that differ from each other and from the picker's tile 40. A flood fill of ground
// therefore stops at the wall, and a cell given the picker's tile counts as changed whichever of
// the two it held.
constexpr std::uint16_t kGround = 0x0010;
constexpr std::uint16_t kWall = 0x0011;

// The pixel in the middle of a cell at 1x, the view scrolled to its top.
QPoint At(int column, int row) { return {8 * column + 4, 8 * row + 4}; }

// A click with keys held. The release carries NoButton as its button state because Qt reports the
// buttons still down after the event, so a release that still listed the left button would look
// like a drag going on.
void PressWith(editor::GridView* view, QPoint at, Qt::KeyboardModifiers modifiers) {
  windowtest::SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at, modifiers);
  windowtest::SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at, modifiers);
}

// Reads the text of the menu's action, not the undo stack, so the tests check what the user sees.
// The '&' that marks the mnemonic is removed, which lets the expected texts be written plainly.
QString UndoText(const editor::EditorWindow& window) { return Drive(window).action("undoAction")->text().remove(u'&'); }

// Compares whole tables, so an edit that strays outside the cells a test has in mind shows up as
// well. Positions are indexes into the table; for the map that is 32 * row + column.
std::vector<std::size_t> Changed(const rom::EntryTable& before, const rom::EntryTable& after) {
  return rom::DifferingEntries(before, after, 0, before.Size());
}

// Loads the sample image, with tile 40 in palette 6 as the picker's tile.
template <typename Window>
struct Loaded {
  // The fake dialogs go in before the load, so that whatever the load asks or reports reaches
  // them. The check is an EXPECT because gtest's ASSERT macros return from the function, which a
  // constructor does not allow; after a failed load the test body still runs.
  Loaded() {
    dialogs.InstallIn(window);
    EXPECT_TRUE(window.loadRomFile(folder.Write("image.smc", testsupport::SampleImage())));
    window.picker()->selectedTile = 40;
    window.picker()->paletteEdit->setText("6");
  }
  // Packs the picker's brush afresh on each call, so the result follows a tile, palette or flip
  // chosen since the last one.
  std::uint16_t pickerWord() { return rom::PackTileEntryWord(window.picker()->brush().entry); }

  // The order matters: members are destroyed in reverse, so the window goes first, while the
  // dialogs installed in it and the folder with its image still exist.
  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  Window window;
};

// The map as ground everywhere, with a wall around a room of ground at
// columns 3..6, rows 3..5 (12 cells; the wall is 18), and one more piece
// of wall at (20, 100).
class MapRegions : public ::testing::Test, public Loaded<mapworks::MapWindow> {
 public:
  // Loaded is a base class, so the image is already loaded here. All 8192 cells go into one edit,
  // which makes "Draw the Room" the single undo step below whatever a test does; the tests look
  // for that text to show that nothing was added above it.
  MapRegions() {
    std::vector<rom::EntryWrite> writes;
    for (int row = 0; row < 256; ++row)
      for (int column = 0; column < 32; ++column)
        writes.push_back({static_cast<std::size_t>(32 * row + column), IsWall(column, row) ? kWall : kGround});
    window.document().edit(QStringLiteral("Draw the Room"), writes);
  }
  // The ring is the border of a rectangle of 6 x 5 cells: 30 less the 12 inside gives 18, corners
  // included. With the lone cell at (20, 100), position 3220, there are 19 cells of wall, one of
  // them not connected to the rest.
  static bool IsWall(int column, int row) {
    const bool ring =
        column >= 2 && column <= 7 && row >= 2 && row <= 6 && (column == 2 || column == 7 || row == 2 || row == 6);
    return ring || (column == 20 && row == 100);
  }
  static bool InRoom(int column, int row) { return column >= 3 && column <= 6 && row >= 3 && row <= 5; }
  editor::GridView* mapView() { return Drive(window).gridView("mapView"); }
  void Choose(const char* tool) { Drive(window).action(tool)->trigger(); }
  // Leaves the select tool chosen, so a gesture that follows with another tool has to choose it
  // first. The corners may be given in any order.
  void Select(GridCell from, GridCell to) {
    Choose("selectToolAction");
    windowtest::Drag(mapView(), {At(from.column, from.row), At(to.column, to.row)});
  }
};

// A selection held below the view scrolls it, faster the farther out, and
// grows over the cells that come into view; letting go stops it. A brush
// stroke held there leaves the view where it is.
TEST_F(MapRegions, ASelectionHeldBeyondTheViewScrollsItAndABrushDoesNot) {
  editor::GridView* view = mapView();
  QScrollBar* down = view->verticalScrollBar();
  // Beyond the bottom edge of the viewport but within its width, so only vertical scrolling is
  // called for.
  const QPoint below(20, view->viewport()->height() + 40);
  Choose("brushToolAction");
  // The condition is expected never to come true here, so it is the limit of 300 that ends the
  // hold. Without a limit, the correct behaviour would keep the test waiting.
  windowtest::PressAndHoldUntil(
      view, At(1, 1), below, [&] { return down->value() > 0; }, 300);
  windowtest::SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, below);
  EXPECT_EQ(down->value(), 0);

  Choose("selectToolAction");
  // Starts at cell (1, 1) with the view still at the top, which the check above has just
  // established. At 40 pixels a step, 200 is reached after five steps, so this needs repeated
  // scrolling and not just a single jump.
  windowtest::PressAndHoldUntil(view, At(1, 1), below, [&] { return down->value() >= 200; });
  const int scrolled = down->value();
  EXPECT_GE(scrolled, 200) << "steps of 40 pixels, the pointer's distance below the view";
  ASSERT_TRUE(view->selection());
  // The selection's last row is row + rows - 1. It has to match the cell now under the resting
  // pointer, which shows that the selection grew with the scrolling although the mouse itself did
  // not move.
  EXPECT_EQ(view->selection()->row + view->selection()->rows - 1, view->cellUnder(below).row);
  windowtest::SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, below);
  // Gives a scroll timer that was still running the time to fire; checking straight after the
  // release would miss it.
  QTest::qWait(100);
  EXPECT_EQ(down->value(), scrolled);
}

// One row of the table below. The predicate is asked about every cell of the map, so it also
// states which cells must stay as they are. For a gesture that changes nothing, the undo text is
// that of the step already there.
struct Gesture {
  const char* name;
  std::function<void(MapRegions&)> act;
  std::function<bool(int column, int row)> changes;
  const char* undoText;
};

// Every changed cell gets the picker's tile (a stamp of one entry), and
// Undo puts every entry back.
TEST_F(MapRegions, EachGestureChangesItsCellsAsOneUndoStep) {
  // Returns the gesture as a closure to be run later. The captures are by value because the
  // parameters are gone by the time the loop calls it.
  const auto fill = [](GridCell cell, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return [=](MapRegions& t) {
      t.Choose("fillToolAction");
      PressWith(t.mapView(), At(cell.column, cell.row), modifiers);
    };
  };
  // Selects first and then runs the second gesture, which is how the rows limit a fill or a stroke
  // to a selection. For example, the selection (0, 0) to (4, 4) holds three wall cells in row 2
  // and two more in column 2, hence "Replace 5 Cells".
  const auto selectThen = [](GridCell from, GridCell to, std::function<void(MapRegions&)> then) {
    return [=](MapRegions& t) {
      t.Select(from, to);
      then(t);
    };
  };
  // All four bounds are inclusive, like the corners given to Select.
  const auto inside = [](int left, int top, int right, int bottom) {
    return [=](int column, int row) { return column >= left && column <= right && row >= top && row <= bottom; };
  };
  // clang-format off
  const Gesture gestures[] = {
      {"fill the room", fill({4, 4}), InRoom, "Undo Fill 12 Cells"},
      {"fill outside the room", fill({0, 0}),
       [](int c, int r) { return !IsWall(c, r) && !InRoom(c, r); }, "Undo Fill 8161 Cells"},
      {"replace the wall everywhere", fill({2, 2}, Qt::ShiftModifier), IsWall, "Undo Replace 19 Cells"},
      {"replace the wall in a selection", selectThen({0, 0}, {4, 4}, fill({2, 2}, Qt::ShiftModifier)),
       [](int c, int r) { return IsWall(c, r) && c <= 4 && r <= 4; }, "Undo Replace 5 Cells"},
      {"fill outside the room in a selection", selectThen({9, 9}, {0, 0}, fill({0, 0})),
       [](int c, int r) { return c <= 9 && r <= 9 && !IsWall(c, r) && !InRoom(c, r); }, "Undo Fill 70 Cells"},
      {"a fill outside the selection does nothing", selectThen({0, 0}, {1, 1}, fill({4, 4})),
       [](int, int) { return false; }, "Undo Draw the Room"},
      {"a brush stroke in a selection", selectThen({0, 0}, {1, 1}, [](MapRegions& t) {
         // The stroke runs along row 0 to column 5 and then down, but the selection covers only
         // columns 0 and 1. Just (0, 0) and (1, 0) may change; row 1 is selected too, but the
         // stroke never passes through it there.
         t.Choose("brushToolAction");
         windowtest::Drag(t.mapView(), {At(0, 0), At(5, 0), At(5, 5)});
       }), inside(0, 0, 1, 0), "Undo Paint Stroke"},
      {"Fill Selection", selectThen({30, 254}, {31, 255}, [](MapRegions& t) {
         // The last four cells of the map, positions 8158, 8159, 8190 and 8191, so an error of one
         // at the bottom or right edge would show.
         Drive(t.window).action("fillSelectionAction")->trigger();
       }), inside(30, 254, 31, 255), "Undo Fill Selection"},
      {"Cut", selectThen({5, 5}, {8, 6}, [](MapRegions& t) { Drive(t.window).action("cutAction")->trigger(); }),
       inside(5, 5, 8, 6), "Undo Cut"},
  };
  // clang-format on
  const rom::EntryTable room = window.document().table();
  // The rows share one window, so each must leave the map and the selection as it found them. The
  // fill counts follow from the drawing: outside the room 8192 - 19 - 12 = 8161 cells, and within
  // the 10 x 10 selection 100 less the 30 of room and ring, 70.
  for (const Gesture& gesture : gestures) {
    SCOPED_TRACE(gesture.name);
    gesture.act(*this);
    std::vector<std::size_t> expected;
    // Walks row by row, which yields ascending positions; the comparison with the changed
    // positions depends on the order as well as the contents.
    for (int row = 0; row < 256; ++row)
      for (int column = 0; column < 32; ++column)
        if (gesture.changes(column, row)) expected.push_back(static_cast<std::size_t>(32 * row + column));
    const std::vector<std::size_t> changed = Changed(room, window.document().table());
    EXPECT_EQ(changed, expected);
    // An ASSERT, so that a wrong word stops at the first cell instead of reporting thousands of
    // them.
    for (const std::size_t position : changed) ASSERT_EQ(window.document().table().At(position), pickerWord());
    EXPECT_TRUE(windowtest::ShowsTable(*mapView(), window.document().table(), window.graphics()));
    EXPECT_EQ(UndoText(window), gesture.undoText);
    // Only undone if something changed. After the fill outside the selection, Undo would take back
    // "Draw the Room" itself and spoil the rows that follow.
    if (!changed.empty()) Drive(window).action("undoAction")->trigger();
    EXPECT_TRUE(Changed(room, window.document().table()).empty());
    // Drops the selection, which would otherwise limit the next row's gesture.
    Drive(window).action("escapeAction")->trigger();
  }
}

// The copied cells in the three forms other programs take.
TEST_F(MapRegions, CopyPutsTheCellsOnTheClipboardAsEntriesPictureAndText) {
  // Three columns by two rows across the ring's top left corner: row 1 is all ground, and row 2 is
  // ground at column 1 and wall at columns 2 and 3. The mix shows whether rows and columns are
  // kept in order.
  Select({1, 1}, {3, 2});
  Drive(window).action("copyAction")->trigger();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const rom::Stamp copied(3, 2, {kGround, kGround, kGround, kGround, kWall, kWall});
  const QByteArray bytes = data->data(QString::fromLatin1(editor::kEntriesMimeType));
  // Reads the bytes back through the stamp's own reader, so the test does not depend on how they
  // are laid out.
  EXPECT_EQ(rom::StampFromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), copied);
  EXPECT_EQ(data->text(), "0010 0010 0010\n0010 0011 0011\n");
  rom::PixelCanvas drawn = rom::RenderStamp(copied, window.graphics());
  QImage png;
  ASSERT_TRUE(png.loadFromData(data->data(QStringLiteral("image/png")), "png"));
  // Both sides are converted because the PNG reader picks its own pixel format, and QImage treats
  // images of different formats as unequal.
  EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), ui::CanvasImage(drawn).convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(window.statusBar()->currentMessage(), "Copied 3 x 2 cells");
  EXPECT_EQ(UndoText(window), "Undo Draw the Room") << "a copy is no edit";
}

TEST_F(MapRegions, TheSelectionIsDraggedClickedAwayAndKeyed) {
  QLabel* size = Drive(window).label("selectionLabel");
  // Dragged up and to the left, so the start is the bottom right corner. The rectangle is still
  // given from its top left: columns 2 to 5 make 4, rows 7 to 9 make 3.
  Select({5, 9}, {2, 7});
  EXPECT_EQ(mapView()->selection(), (rom::CellRect{2, 7, 4, 3}));
  EXPECT_EQ(size->text(), "4 x 3");
  EXPECT_FALSE(size->isHidden());
  // The pointer ends outside the grid at (-36, -36). What remains is a single cell, and it stays
  // selected because this was a drag; the click below, also on one cell, clears instead.
  windowtest::Drag(mapView(), {At(0, 0), At(-5, -5)});
  EXPECT_EQ(mapView()->selection(), (rom::CellRect{0, 0, 1, 1})) << "cut to the grid";
  windowtest::Click(mapView(), Qt::LeftButton, At(10, 10));
  EXPECT_EQ(mapView()->selection(), std::nullopt) << "a click clears";
  EXPECT_TRUE(size->isHidden());
  Drive(window).action("selectAllAction")->trigger();
  EXPECT_EQ(mapView()->selection(), (rom::CellRect{0, 0, 32, 256}));
  EXPECT_EQ(size->text(), "32 x 256");
  Drive(window).action("selectNoneAction")->trigger();
  EXPECT_EQ(mapView()->selection(), std::nullopt);
  // Selects again so that Escape has something to clear.
  Drive(window).action("selectAllAction")->trigger();
  Drive(window).action("escapeAction")->trigger();
  EXPECT_EQ(mapView()->selection(), std::nullopt);
  EXPECT_EQ(UndoText(window), "Undo Draw the Room") << "selecting edits nothing";
}

TEST(RegionActions, KeysAsInTiledAndNothingBeforeALoad) {
  testsupport::FakeDialogs dialogs;
  mapworks::MapWindow window;
  dialogs.InstallIn(window);
  const auto keys = [&](const char* name) { return Drive(window).action(name)->shortcut(); };
  EXPECT_EQ(keys("brushToolAction"), QKeySequence(Qt::Key_B));
  EXPECT_EQ(keys("selectToolAction"), QKeySequence(Qt::Key_R));
  EXPECT_EQ(keys("fillToolAction"), QKeySequence(Qt::Key_F));
  EXPECT_EQ(keys("copyAction"), QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(keys("cutAction"), QKeySequence(Qt::CTRL | Qt::Key_X));
  EXPECT_EQ(keys("pasteAction"), QKeySequence(Qt::CTRL | Qt::Key_V));
  EXPECT_EQ(keys("fillSelectionAction"), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(keys("selectAllAction"), QKeySequence(Qt::CTRL | Qt::Key_A));
  EXPECT_EQ(keys("selectNoneAction"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  EXPECT_EQ(keys("escapeAction"), QKeySequence(Qt::Key_Escape));
  EXPECT_TRUE(Drive(window).action("brushToolAction")->isChecked()) << "the Brush by default";
  EXPECT_FALSE(Drive(window).action("selectToolAction")->isChecked());
  auto* bar = windowtest::Find<QToolBar>(window, "toolBar");
  EXPECT_EQ(bar->actions().size(), 3);
  for (const char* name :
       {"cutAction", "copyAction", "pasteAction", "fillSelectionAction", "selectAllAction", "selectNoneAction"})
    EXPECT_FALSE(Drive(window).action(name)->isEnabled()) << name;
  // Text that paste accepts once an image is loaded, so the refusal here comes from there being no
  // image and not from the clipboard.
  QGuiApplication::clipboard()->setText("0001");
  // Called directly because the action is disabled, and triggering a disabled QAction does
  // nothing.
  window.regionCommands().paste();
  Drive(window).action("fillToolAction")->trigger();
  windowtest::Click(Drive(window).gridView("mapView"), Qt::LeftButton, At(1, 1));
  EXPECT_FALSE(window.document().undoStack()->canUndo());
  EXPECT_FALSE(window.regionCommands().stampPasted());
}

// Copied in the map editor, pasted in the block editor and placed there;
// Escape gives the picker's tile back.
TEST(RegionClipboard, CellsGoFromTheMapEditorToTheBlockEditorAndBack) {
  Loaded<mapworks::MapWindow> map;
  Loaded<blockworks::BlockWindow> blocks;
  editor::GridView* mapView = Drive(map.window).gridView("mapView");
  editor::GridView* blockView = Drive(blocks.window).gridView("blockView");
  const rom::EntryTable mapBefore = map.window.document().table();
  // Three columns wide, one more than a block, so that placing it in the block editor has to clip.
  mapView->setSelection(rom::CellRect{4, 10, 3, 2});
  Drive(map.window).action("copyAction")->trigger();

  // The Brush is the default tool, so another is chosen first; otherwise the check after the paste
  // would pass without Paste doing anything.
  Drive(blocks.window).action("fillToolAction")->trigger();
  Drive(blocks.window).action("pasteAction")->trigger();
  EXPECT_TRUE(Drive(blocks.window).action("brushToolAction")->isChecked()) << "Paste chooses the Brush";
  // The stamp's top left cell goes under the pointer. From (1, 0) it would cover columns 1 to 3,
  // of which only column 1 lies in the 2 x 2 block.
  windowtest::Hover(blockView, At(1, 0));
  EXPECT_EQ(blockView->outlinedCells(), (std::vector<GridCell>{{1, 0}, {1, 1}})) << "clipped to the block";
  const rom::EntryTable blocksBefore = blocks.window.document().table();
  windowtest::Click(blockView, Qt::LeftButton, At(0, 0));
  // The shown block's four entries follow one another from here: top left, top right, bottom left,
  // bottom right. The stamp's third column, from map column 6, has no place among them.
  const std::size_t first = blocks.window.blockStart();
  const auto mapAt = [&](int column, int row) { return mapBefore.At(static_cast<std::size_t>(32 * row + column)); };
  const rom::EntryTable& placed = blocks.window.document().table();
  EXPECT_EQ(placed.At(first), mapAt(4, 10));
  EXPECT_EQ(placed.At(first + 1), mapAt(5, 10));
  EXPECT_EQ(placed.At(first + 2), mapAt(4, 11));
  EXPECT_EQ(placed.At(first + 3), mapAt(5, 11));
  EXPECT_EQ(UndoText(blocks.window), "Undo Paste");
  Drive(blocks.window).action("undoAction")->trigger();
  EXPECT_TRUE(Changed(blocksBefore, blocks.window.document().table()).empty());

  Drive(blocks.window).action("escapeAction")->trigger();
  windowtest::Click(blockView, Qt::LeftButton, At(1, 1));
  EXPECT_EQ(blocks.window.document().table().At(first + 3), blocks.pickerWord()) << "the picker's tile again";

  // Back: the block shown, with no selection, into the map.
  Drive(blocks.window).action("copyAction")->trigger();
  // The map still has the 3 x 2 selection made for the first copy, so this paste has one to clear.
  Drive(map.window).action("pasteAction")->trigger();
  EXPECT_EQ(mapView->selection(), std::nullopt) << "the copied cells' selection would hold the stamp inside";
  // The block's left column lands at (31, 0) and (31, 1), positions 31 and 63. Its right column
  // would be column 32; written without clipping, it would wrap round to positions 32 and 64, at
  // the left edge one row down.
  windowtest::Click(mapView, Qt::LeftButton, At(31, 0));
  EXPECT_EQ(map.window.document().table().At(31), blocks.window.document().table().At(first));
  EXPECT_EQ(map.window.document().table().At(63), blocks.window.document().table().At(first + 2));
  EXPECT_EQ(Changed(mapBefore, map.window.document().table()), (std::vector<std::size_t>{31, 63}))
      << "clipped at the map's right edge";
}

// Dragging a stamp of different entries lays copies side by side from the
// first cell, so its pattern continues; a tile chosen in the picker ends it.
TEST(RegionClipboard, APastedStampIsDraggedInStepsOfItsSize) {
  Loaded<mapworks::MapWindow> map;
  editor::GridView* view = Drive(map.window).gridView("mapView");
  // A stamp of 2 x 1 with two different entries, so the drag shows where each copy begins.
  QGuiApplication::clipboard()->setText("0001 0002\n");
  ASSERT_TRUE(map.window.regionCommands().paste());
  // Six cells take three copies, at columns 3, 5 and 7. Counting from the first cell puts entry 1
  // in the odd columns; copies aligned to the map's edge would put it in the even ones.
  windowtest::Drag(view, {At(3, 7), At(8, 7)});
  for (int column = 3; column <= 8; ++column)
    EXPECT_EQ(map.window.document().table().At(static_cast<std::size_t>(32 * 7 + column)), column % 2 == 1 ? 1 : 2)
        << column;
  EXPECT_EQ(UndoText(map.window), "Undo Paint Stroke");
  Drive(map.window).action("flipBrushXAction")->trigger();
  // Mirroring swaps the order of the entries as well as setting the flip bit in each, so "1 2" is
  // placed as 2, 1.
  windowtest::Click(view, Qt::LeftButton, At(0, 0));
  EXPECT_EQ(map.window.document().table().At(0), 2 | rom::kFlipXBit) << "X mirrors the pasted stamp";
  EXPECT_EQ(map.window.document().table().At(1), 1 | rom::kFlipXBit);
  windowtest::Click(map.window.picker()->sheetView, Qt::LeftButton, QPoint(8, 8));
  EXPECT_FALSE(map.window.regionCommands().stampPasted());
}

// The window's one Escape lets go of the selection, a pasted stamp and the
// found uses together.
TEST(RegionActions, EscapeClearsTheSelectionTheStampAndTheFoundUses) {
  Loaded<mapworks::MapWindow> map;
  QGuiApplication::clipboard()->setText("0001");
  // The paste comes first because pasting clears the selection; done after Select All, it would
  // leave Escape no selection to clear.
  ASSERT_TRUE(map.window.regionCommands().paste());
  Drive(map.window).action("selectAllAction")->trigger();
  Drive(map.window).action("findUsesAction")->trigger();
  // Makes sure that uses were found, since the last check would otherwise hold without Escape
  // doing anything.
  ASSERT_FALSE(map.window.findUses().uses().empty());
  Drive(map.window).action("escapeAction")->trigger();
  EXPECT_EQ(Drive(map.window).gridView("mapView")->selection(), std::nullopt);
  EXPECT_FALSE(map.window.regionCommands().stampPasted());
  EXPECT_TRUE(map.window.findUses().uses().empty());
}

TEST(RegionClipboard, WhatIsNoStampIsRefusedWithAReason) {
  Loaded<mapworks::MapWindow> map;
  struct Case {
    const char* name;
    // A function and not the data itself, because the clipboard takes ownership of the QMimeData
    // it is given; each row therefore makes its own when its turn comes.
    std::function<QMimeData*()> data;
    const char* told;
  };
  const Case cases[] = {
      {"damaged entries",
       [] {
         auto* data = new QMimeData;
         // The length is given because the bytes include zeros, at the first of which a plain C
         // string would end.
         data->setData(QString::fromLatin1(editor::kEntriesMimeType), QByteArray("\x02\x00\x02\x00\x01", 5));
         return data;
       },
       "The cells on the clipboard are damaged; nothing was pasted"},
      {"other text",
       [] {
         auto* data = new QMimeData;
         data->setText("a lake of 6 x 4 tiles");
         return data;
       },
       "The clipboard holds text that is not rows of entries in hex (such as \"5828 5829\"); nothing was pasted"},
      {"nothing", [] { return new QMimeData; }, "The clipboard holds no cells: copy cells in either editor first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QGuiApplication::clipboard()->setMimeData(c.data());
    EXPECT_FALSE(map.window.regionCommands().paste());
    EXPECT_EQ(map.window.statusBar()->currentMessage(), c.told);
    EXPECT_FALSE(map.window.regionCommands().stampPasted());
  }
  // With nothing selected, the map editor refuses to copy and says how to select, whereas the
  // block editor falls back on the block shown.
  EXPECT_FALSE(map.window.regionCommands().copy());
  EXPECT_EQ(map.window.statusBar()->currentMessage(),
            "Copy takes the selected cells: select cells first (Rectangle Select, R, or Ctrl+A)");
}

// In the block editor a replace reaches every block, and without a
// selection Cut takes the block shown.
TEST(BlockRegions, ReplaceReachesEveryBlockAndCutTakesTheBlockShown) {
  Loaded<blockworks::BlockWindow> blocks;
  editor::TableDocument& document = blocks.window.document();
  std::vector<rom::EntryWrite> writes;
  // Puts a wall in the top left of every third block and ground everywhere else. The shown block 0
  // is among them, so a click on its first cell picks the wall.
  for (int block = 0; block < rom::kBlockCount; ++block)
    for (std::size_t quadrant = 0; quadrant < 4; ++quadrant)
      writes.push_back({rom::BlockStart(block) + quadrant, quadrant == 0 && block % 3 == 0 ? kWall : kGround});
  document.edit(QStringLiteral("Draw the Blocks"), writes);
  const rom::EntryTable before = document.table();
  editor::GridView* view = Drive(blocks.window).gridView("blockView");

  Drive(blocks.window).action("fillToolAction")->trigger();
  // Only four cells are in view, yet 85 of the 86 replaced ones lie in other blocks. The plain
  // fill further down stays within the block shown.
  PressWith(view, At(0, 0), Qt::ShiftModifier);
  const std::vector<std::size_t> replaced = Changed(before, document.table());
  EXPECT_EQ(replaced.size(), 86u) << "blocks 0, 3, ..., 255";
  for (const std::size_t position : replaced) EXPECT_EQ(before.At(position), kWall);
  EXPECT_EQ(UndoText(blocks.window), "Undo Replace 86 Cells");
  EXPECT_EQ(blocks.window.blockStart(), rom::kFirstBlockEntry) << "the block shown stays";
  Drive(blocks.window).action("undoAction")->trigger();
  EXPECT_EQ(blocks.window.blockStart(), rom::kFirstBlockEntry);
  // Starts at the bottom right cell and reaches the two ground cells beside it; the wall at the
  // top left is left out.
  PressWith(view, At(1, 1), Qt::NoModifier);
  EXPECT_EQ(UndoText(blocks.window), "Undo Fill 3 Cells") << "the three ground cells of the block";
  Drive(blocks.window).action("undoAction")->trigger();

  Drive(blocks.window).action("cutAction")->trigger();
  // The clipboard must hold the words from before the cut, the wall among them, and not the
  // picker's tile that Cut leaves in the cells.
  const QByteArray bytes =
      QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(editor::kEntriesMimeType));
  EXPECT_EQ(rom::StampFromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
            rom::Stamp(2, 2, {kWall, kGround, kGround, kGround}));
  const std::vector<std::size_t> cut = Changed(before, document.table());
  EXPECT_EQ(cut, (std::vector<std::size_t>{2304, 2305, 2306, 2307}));
  for (const std::size_t position : cut) EXPECT_EQ(document.table().At(position), blocks.pickerWord());
  Drive(blocks.window).action("undoAction")->trigger();
  EXPECT_TRUE(Changed(before, document.table()).empty());
}

}  // namespace
