// Undo and redo in a main window, as sequences of what the user does: the
// entries and the drawn map after each sequence, what the Edit menu offers
// and whether the image counts as modified.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "blockworks/blockwindow.h"
#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/entrytable.h"
#include "testsupport/imagebuilder.h"
#include "windowtest.h"

namespace {

using windowtest::Click;
using windowtest::Drag;

// Drives one MapWindow through a table of user actions. A Step wraps an action as a callable, the
// small functions below build such steps, and a Sequence pairs a list of them with the end state
// it should leave. The table test loads the image, runs the steps, keeps copies of the entry table
// under the names the steps give, and compares at the end. The same window serves one sequence
// after another, so what a step leaves in the file or the picker has to be reset in between.
class UndoTest : public ::testing::Test {
 public:
  UndoTest() { dialogs.InstallIn(window); }

  void Load() {
    // ASSERT_TRUE leaves through a plain return, so Load has to stay void.
    ASSERT_TRUE(window.loadRomFile(image));
    ASSERT_TRUE(dialogs.errors.isEmpty());
    // The tile number shows up in the undo text, so the "Place Tile 40" expected in the table
    // below depends on this value.
    window.picker()->selectedTile = 40;
    window.picker()->paletteEdit->setText("6");
  }
  // Drops the mnemonic mark, so "&Undo Place Tile 40" compares as "Undo Place Tile 40".
  static QString Plain(const QAction* action) { return action->text().remove('&'); }

  // The order of these members matters: image is initialised through folder, and window, declared
  // last, is destroyed first, while the folder and the dialogs installed in it still exist.
  windowtest::ImageFolder folder;
  QString image = folder.Write("image.smc", testsupport::SampleImage());
  testsupport::FakeDialogs dialogs;
  mapworks::MapWindow window;
};

// One user action; `remember` names the table it leaves, for the checks.
struct Step {
  std::function<void(UndoTest&, mapworks::MapWindow&)> act;
  const char* remember = nullptr;
};

// The position is in view pixels. At 1x a cell is 8 pixels wide and high, so (20, 20) is column 2,
// row 2, which is entry 2 * 32 + 2 = 66. The lambda copies its arguments because it runs after
// this function has returned.
Step ClickAt(int x, int y, Qt::MouseButton button = Qt::LeftButton, const char* remember = nullptr) {
  return {[=](UndoTest&, mapworks::MapWindow& w) {
            Click(windowtest::Drive(w).gridView("mapView"), button, {x, y});
          },
          remember};
}
Step DragAlong(std::vector<QPoint> path, const char* remember = nullptr) {
  return {[=](UndoTest&, mapworks::MapWindow& w) { Drag(windowtest::Drive(w).gridView("mapView"), path); }, remember};
}
// Only the pointer to the name is captured, so the name must outlive the step, as a string literal
// does.
Step Trigger(const char* action, const char* remember = nullptr) {
  return {[=](UndoTest&, mapworks::MapWindow& w) { windowtest::Drive(w).action(action)->trigger(); }, remember};
}
Step Undo(const char* remember = nullptr) { return Trigger("undoAction", remember); }
Step Redo(const char* remember = nullptr) { return Trigger("redoAction", remember); }
// The box stays checked after the step, which is why the test loop unchecks it before the next
// sequence.
Step Paint2x2() {
  return {[](UndoTest&, mapworks::MapWindow& w) { w.picker()->paint2x2Box->setChecked(true); }};
}

struct Sequence {
  const char* name;
  std::vector<Step> steps;
  const char* tableIs;  // "loaded", or a table a step remembered
  const char* undoText;
  const char* redoText;
  bool modified;
};

// (252, 2044) is column 31, row 255, the map's last entry, 8191. (20, 20) and (21, 21) lie in the
// same cell, so the second click adds no undo step and one undo gets back to the loaded table. The
// modified flag follows the position last saved: after place, save and undo the entries equal the
// loaded ones, yet the window counts as modified because the file holds the placed tile.
TEST_F(UndoTest, SequencesLeaveTheEntriesTheMapAndTheEditMenuRight) {
  // clang-format off
  const Sequence sequences[] = {
      {"place, undo", {ClickAt(20, 20), Undo()}, "loaded", "Undo", "Redo Place Tile 40", false},
      {"place, undo, redo", {ClickAt(20, 20, Qt::LeftButton, "placed"), Undo(), Redo()}, "placed",
       "Undo Place Tile 40", "Redo", true},
      {"two places, one undo", {ClickAt(20, 20, Qt::LeftButton, "first"), ClickAt(100, 900), Undo()}, "first",
       "Undo Place Tile 40", "Redo Place Tile 40", true},
      {"2 x 2 at the corner, undo", {Paint2x2(), ClickAt(252, 2044), Undo()}, "loaded", "Undo",
       "Redo Place Tile 40", false},
      {"2 x 2 at the corner, undo, redo", {Paint2x2(), ClickAt(252, 2044, Qt::LeftButton, "group"), Undo(), Redo()},
       "group", "Undo Place Tile 40", "Redo", true},
      {"drag with gaps, undo", {DragAlong({{4, 4}, {200, 4}, {200, 600}}), Undo()}, "loaded", "Undo",
       "Redo Paint Stroke", false},
      {"drag with gaps, undo, redo", {DragAlong({{4, 4}, {200, 4}, {200, 600}}, "stroke"), Undo(), Redo()}, "stroke",
       "Undo Paint Stroke", "Redo", true},
      {"a click that changes nothing", {ClickAt(20, 20, Qt::LeftButton, "placed"), ClickAt(21, 21), Undo()},
       "loaded", "Undo", "Redo Place Tile 40", false},
      {"pick-up and picker settings are no edits",
       {ClickAt(20, 20), ClickAt(60, 60, Qt::RightButton), Paint2x2(), Undo()}, "loaded", "Undo",
       "Redo Place Tile 40", false},
      {"load clears", {ClickAt(20, 20), {[](UndoTest& t, mapworks::MapWindow&) { t.Load(); }}}, "loaded", "Undo",
       "Redo", false},
      {"save marks clean", {ClickAt(20, 20), Trigger("saveAction", "saved")}, "saved",
       "Undo Place Tile 40", "Redo", false},
      {"undo past a save", {ClickAt(20, 20), Trigger("saveAction"), Undo()}, "loaded", "Undo",
       "Redo Place Tile 40", true},
      {"undo past a save and redo to it",
       {ClickAt(20, 20), Trigger("saveAction", "saved"), Undo(), Redo()}, "saved",
       "Undo Place Tile 40", "Redo", false},
      {"edit after a save, undo back to it",
       {ClickAt(20, 20), Trigger("saveAction", "saved"), ClickAt(100, 100), Undo()}, "saved",
       "Undo Place Tile 40", "Redo Place Tile 40", false},
  };
  // clang-format on
  const rom::Bytes original = windowtest::ReadBytes(image);
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    // Sequences with a save step write into this file, so it gets its first bytes back before Load
    // reads it.
    folder.Write("image.smc", original);
    window.picker()->paint2x2Box->setChecked(false);
    Load();
    // Copied before the first step runs, so "loaded" can be compared against whatever the steps
    // do.
    std::map<std::string, rom::EntryTable> tables{{"loaded", window.document().table()}};
    for (const Step& step : sequence.steps) {
      step.act(*this, window);
      if (step.remember) tables[step.remember] = window.document().table();
    }
    // Catches a row whose tableIs names a table that no step remembered; at() below would throw
    // for it.
    ASSERT_TRUE(tables.count(sequence.tableIs));
    EXPECT_TRUE(window.document().table() == tables.at(sequence.tableIs));
    // Checked apart from the table, as the entries could be right while the view still draws the
    // old ones.
    EXPECT_TRUE(windowtest::ShowsTable(*windowtest::Drive(window).gridView("mapView"), window.document().table(),
                                       window.graphics()));
    EXPECT_EQ(Plain(windowtest::Drive(window).action("undoAction")), sequence.undoText);
    EXPECT_EQ(Plain(windowtest::Drive(window).action("redoAction")), sequence.redoText);
    EXPECT_EQ(window.isWindowModified(), sequence.modified);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
  }
}

// The block editor shows the block an undo or redo changes.
TEST(BlockUndo, UndoAndRedoShowTheBlockTheyChange) {
  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  blockworks::BlockWindow window;
  dialogs.InstallIn(window);
  ASSERT_TRUE(window.loadRomFile(folder.Write("image.smc", testsupport::SampleImage())));
  const rom::EntryTable loaded = window.document().table();
  window.picker()->selectedTile = 300;
  // Page Down moves on by one block of 4 entries, so four of them lead from 2304 to 2320. The
  // click at (12, 12) is column 1, row 1 of that block, its fourth entry.
  for (int i = 0; i < 4; ++i) QTest::keyClick(&window, Qt::Key_PageDown);
  Click(windowtest::Drive(window).gridView("blockView"), Qt::LeftButton, {12, 12});  // entry 2323 of block 2320
  const rom::EntryTable placed = window.document().table();
  ASSERT_FALSE(placed == loaded);
  // Three blocks back is 2320 - 12 = 2308, so the edited block is out of view and undo has to
  // bring it back.
  for (int i = 0; i < 3; ++i) QTest::keyClick(&window, Qt::Key_PageUp);
  ASSERT_EQ(window.blockStart(), 2308u);

  windowtest::Drive(window).action("undoAction")->trigger();
  EXPECT_TRUE(window.document().table() == loaded);
  EXPECT_EQ(window.blockStart(), 2320u);
  // The two labels split the block's first entry: 9 * 256 + 16 = 2320.
  EXPECT_EQ(windowtest::Drive(window).label("majorNumberLabel")->text(), "9");
  EXPECT_EQ(windowtest::Drive(window).label("minorNumberLabel")->text(), "16");
  EXPECT_TRUE(windowtest::ShowsTable(*windowtest::Drive(window).gridView("blockView"), loaded, window.graphics()));

  // Leaves the block again, for 2324, so that redo also has to return to it.
  QTest::keyClick(&window, Qt::Key_PageDown);
  windowtest::Drive(window).action("redoAction")->trigger();
  EXPECT_TRUE(window.document().table() == placed);
  EXPECT_EQ(window.blockStart(), 2320u);
  EXPECT_TRUE(windowtest::ShowsTable(*windowtest::Drive(window).gridView("blockView"), placed, window.graphics()));
}

}  // namespace
