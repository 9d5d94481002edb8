// Comparing with the clean image in both editors: File > Set Clean Image...
// (remembered per image), View > Show Changes marking changed cells, block
// quadrants and blocks over the views only, the clean entry in the status
// bar, Edit > Revert to Clean on the selection or under the pointer as one
// undo step, File > Export Patch...
// checked by the tests' own patch applier, and what each says without a
// clean image.
#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "blockworks/blockoverview.h"
#include "blockworks/blockwindow.h"
#include "editor/cleanimagecommands.h"
#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "referencepatcher.h"
#include "rom/cellrect.h"
#include "rom/entrytable.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/palette.h"
#include "rom/save.h"
#include "windowtest.h"

namespace {

using windowtest::Click;
using windowtest::Hover;

// Entries run row by row, 32 to a map row: 10 * 32 + 3 = 323.
constexpr std::size_t kSavedEdit = 323;  // map cell (3,10)
// The readout shows this word as tile 40 (low ten bits, 0x028), palette 6 (the next three bits)
// and X flip (bit 14).
constexpr std::uint16_t kSavedWord = 0x5828;
// A block has four entries and blocks count from 1, so 4 * 5 skips blocks 1 to 5 and + 3 takes the
// last quadrant: 2304 + 20 + 3 = 2327.
constexpr std::size_t kSavedBlockEdit = 2304 + 4 * 5 + 3;  // block 6, bottom right

// Drops the 512 bytes in front of the image, since the patches are applied to the contents without
// them. The file must hold at least 512 bytes, or the range is invalid.
rom::Bytes Contents(const rom::Bytes& file) { return rom::Bytes(file.begin() + 512, file.end()); }

// The view as it is on screen, and whether a pixel has the mark's colour.
QImage Shown(QAbstractScrollArea* view) {
  // Grabbing the viewport takes in what the widget paints over its canvas, which the canvas itself
  // would not show. RGB32 makes every pixel opaque, so pixelColor() compares equal to an opaque
  // QColor. The tests' coordinates take one image pixel per widget pixel.
  return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pointer leaves a view.
void Leave(QAbstractScrollArea* view) {
  // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
  // and the view has handled it on return.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view->viewport(), &leave);
}

// The clean sample image, and game.smc: the same with one map entry and one
// block entry changed and saved, as an editor would.
class ChangesTest : public ::testing::Test {
 protected:
  // Both files start out identical, so the two entries set here are the whole difference. The
  // checks are EXPECT because a fatal ASSERT cannot return from a constructor.
  ChangesTest() {
    clean = folder.Write("clean.smc", testsupport::SampleImage());
    game = folder.Write("game.smc", testsupport::SampleImage());
    const std::string path = QFile::encodeName(game).toStdString();
    rom::EntryTable map = rom::EntryTable::FromLoaded(rom::LoadRom(path, rom::MapLayout()).tables);
    map.Set(kSavedEdit, kSavedWord);
    // The result converts to true on failure, hence EXPECT_FALSE.
    EXPECT_FALSE(rom::SaveTables(path, rom::MapLayout(), map.ToTables()));
    // Loaded after the map was saved, so the second save builds on a file that already holds the
    // first edit.
    rom::EntryTable blocks = rom::EntryTable::FromLoaded(rom::LoadRom(path, rom::BlockLayout()).tables);
    blocks.Set(kSavedBlockEdit, 0x0007);
    EXPECT_FALSE(rom::SaveTables(path, rom::BlockLayout(), blocks.ToTables()));
    dialogs.cleanChoice = clean;
  }

  // Loads game.smc and names the clean image.
  template <typename Window>
  void Open(Window& window) {
    // The fakes go in first, so that no real dialog can open and block the test. The image is
    // loaded before the clean one is named, because the clean image is remembered for the loaded
    // image. A failed ASSERT leaves this helper, not the test that called it.
    dialogs.InstallIn(window);
    ASSERT_TRUE(window.loadRomFile(game));
    ASSERT_TRUE(window.cleanImageCommands().setCleanImage());
  }

  // The colour is worked out from the window's current palettes, so ask for it after the image is
  // loaded. fromRgb() ignores alpha and gives an opaque colour.
  QColor MarkOf(const editor::EditorWindow& window) const {
    return QColor::fromRgb(rom::MarkColour(window.graphics().palettes));
  }

  // The windows are locals of the test bodies, so the folder and the fake dialogs outlive them.
  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  QString clean;
  QString game;
};

// Uses one saved and one unsaved change, so that marks are seen to follow the table being edited
// and not the file on disk.
TEST_F(ChangesTest, ShowChangesMarksChangedCellsOverTheMapAndNeverInIt) {
  mapworks::MapWindow map;
  Open(map);
  // One entry, although game.smc has two edits: the map editor does not count the changed block
  // entry.
  EXPECT_EQ(map.statusBar()->currentMessage(),
            "Clean image clean.smc: 1 entry differs from it; View > Show Changes (Ctrl+D) marks them");
  map.picker()->selectedTile = 40;
  // Pixel (42,18) is in cell (5,2), as 42 / 8 = 5 and 18 / 8 = 2.
  Click(windowtest::Drive(map).gridView("mapView"), Qt::LeftButton, {8 * 5 + 2, 8 * 2 + 2});  // cell (5,2), not saved
  Leave(windowtest::Drive(map).gridView("mapView"));  // its outline would cover the mark
  const QColor mark = MarkOf(map);
  // Tests two opposite corners of the 8 by 8 cell, as the mark is a ring around its edge. For cell
  // (3,10) these are pixels (24,80) and (31,87).
  const auto marked = [&](const QImage& shown, int column, int row) {
    return shown.pixelColor(8 * column, 8 * row) == mark && shown.pixelColor(8 * column + 7, 8 * row + 7) == mark;
  };
  QImage shown = Shown(windowtest::Drive(map).gridView("mapView"));
  EXPECT_FALSE(marked(shown, 3, 10)) << "Show Changes starts off";

  EXPECT_EQ(map.cleanImageCommands().showChangesAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
  map.cleanImageCommands().showChangesAction->trigger();
  shown = Shown(windowtest::Drive(map).gridView("mapView"));
  EXPECT_TRUE(marked(shown, 3, 10)) << "a saved change";
  EXPECT_TRUE(marked(shown, 5, 2)) << "an unsaved change";
  EXPECT_FALSE(marked(shown, 4, 10));
  // Pixel (28,84) is near the middle of cell (3,10). The mask removes the alpha byte, which the
  // canvas pixel does not carry.
  EXPECT_EQ(shown.pixelColor(8 * 3 + 4, 8 * 10 + 4).rgb() & 0xFFFFFF,
            windowtest::Drive(map).gridView("mapView")->canvas().Pixel(8 * 3 + 4, 8 * 10 + 4))
      << "inside the ring, the cell as drawn";
  // Compares the canvas with a drawing of the table alone; a mark painted into the canvas would
  // make them differ.
  EXPECT_TRUE(
      windowtest::ShowsTable(*windowtest::Drive(map).gridView("mapView"), map.document().table(), map.graphics()))
      << "the canvas holds no mark";

  // The text after "clean: tile" is left unchecked because it depends on the sample image's own
  // entry.
  Hover(windowtest::Drive(map).gridView("mapView"), {8 * 3 + 3, 8 * 10 + 3});
  EXPECT_TRUE(windowtest::Drive(map)
                  .label("readoutLabel")
                  ->text()
                  .startsWith("(3,10) #323 tile 40 pal 6 X-- $5828  (clean: tile "))
      << windowtest::Drive(map).label("readoutLabel")->text().toStdString();
  // Entry 324, right beside the changed one, equals its clean entry, so the readout adds nothing.
  Hover(windowtest::Drive(map).gridView("mapView"), {8 * 4 + 3, 8 * 10 + 3});
  EXPECT_FALSE(windowtest::Drive(map).label("readoutLabel")->text().contains("clean"));

  // Remembered for the next window.
  mapworks::MapWindow next;
  // The new window has loaded no image, so the checked state can only come from the remembered
  // setting.
  EXPECT_TRUE(next.cleanImageCommands().showChangesAction->isChecked());
  // The action toggles, so this second trigger switches the marks off again.
  map.cleanImageCommands().showChangesAction->trigger();
  EXPECT_FALSE(marked(Shown(windowtest::Drive(map).gridView("mapView")), 3, 10));
}

TEST_F(ChangesTest, TheBlockEditorMarksChangedQuadrantsAndBlocks) {
  blockworks::BlockWindow blocks;
  Open(blocks);
  blocks.move(0, 0);
  blocks.show();
  // Sets the state outright instead of toggling it, so the result does not depend on what was
  // remembered.
  blocks.cleanImageCommands().setChangesShown(true);
  const QColor mark = MarkOf(blocks);
  const QImage overview = Shown(windowtest::Find<blockworks::BlockOverview>(blocks, "overview"));
  // viewportRectOf() turns canvas pixels into widget pixels. Blocks are 16 pixels wide, so block 6
  // starts at x = 16 * 5 = 80.
  const QRect block6 =
      windowtest::Find<blockworks::BlockOverview>(blocks, "overview")->viewportRectOf({16 * 5, 0, 16, 16});
  // Only the bottom right quadrant of block 6 changed, yet its top left corner is marked too: the
  // overview marks whole blocks.
  EXPECT_EQ(overview.pixelColor(block6.topLeft()), mark);
  EXPECT_EQ(overview.pixelColor(block6.bottomRight()), mark);
  const QRect block7 =
      windowtest::Find<blockworks::BlockOverview>(blocks, "overview")->viewportRectOf({16 * 6, 0, 16, 16});
  EXPECT_NE(overview.pixelColor(block7.topLeft()), mark);

  // Block 1 is the current one: its mark shows inside the outline.
  blocks.picker()->selectedTile = 40;
  // Changes the top left quadrant of block 1 and leaves the other three as they were.
  Click(windowtest::Drive(blocks).gridView("blockView"), Qt::LeftButton, {2, 2});
  Leave(windowtest::Drive(blocks).gridView("blockView"));
  const QRect block1 = windowtest::Find<blockworks::BlockOverview>(blocks, "overview")->viewportRectOf({0, 0, 16, 16});
  // Looks two pixels in from the corner, because the outline of the current block covers the edge.
  EXPECT_EQ(Shown(windowtest::Find<blockworks::BlockOverview>(blocks, "overview"))
                .pixelColor(block1.topLeft() + QPoint(2, 2)),
            mark);
  const QImage view = Shown(windowtest::Drive(blocks).gridView("blockView"));
  const QRect topLeft = windowtest::Drive(blocks).gridView("blockView")->viewportRectOf({0, 0, 8, 8});
  const QRect topRight = windowtest::Drive(blocks).gridView("blockView")->viewportRectOf({8, 0, 8, 8});
  // QRect::bottomRight() is the last pixel inside the rectangle, so this stays within the
  // quadrant. The block view marks single quadrants: top left changed, top right did not.
  EXPECT_EQ(view.pixelColor(topLeft.bottomRight()), mark);
  EXPECT_NE(view.pixelColor(topRight.bottomRight()), mark);
}

TEST_F(ChangesTest, RevertToCleanPutsBackTheEntryUnderThePointerAsOneStep) {
  mapworks::MapWindow map;
  Open(map);
  // Read straight from the clean file, so the expected word does not come from the code under
  // test.
  const std::uint16_t cleanWord =
      rom::EntryTable::FromLoaded(rom::LoadRom(QFile::encodeName(clean).toStdString(), rom::MapLayout()).tables)
          .At(kSavedEdit);
  editor::CleanImageCommands& commands = map.cleanImageCommands();
  EXPECT_EQ(commands.revertAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));

  Hover(windowtest::Drive(map).gridView("mapView"), {8 * 3 + 1, 8 * 10 + 1});
  // The return value is the number of entries put back.
  EXPECT_EQ(commands.revertToClean(), 1u);
  EXPECT_EQ(map.document().table().At(kSavedEdit), cleanWord);
  EXPECT_EQ(map.document().undoStack()->count(), 1);
  EXPECT_EQ(windowtest::Drive(map).action("undoAction")->text(), "&Undo Revert to Clean");
  windowtest::Drive(map).action("undoAction")->trigger();
  EXPECT_EQ(map.document().table().At(kSavedEdit), kSavedWord);

  // Cell (4,10) is entry 10 * 32 + 4 = 324, which was not edited.
  Hover(windowtest::Drive(map).gridView("mapView"), {8 * 4 + 1, 8 * 10 + 1});
  EXPECT_EQ(commands.revertToClean(), 0u);
  EXPECT_EQ(map.statusBar()->currentMessage(), "#324 holds its clean entry already");
  // With neither a selection nor a pointer over the view, the command has no target and says how
  // to give it one.
  Leave(windowtest::Drive(map).gridView("mapView"));
  EXPECT_EQ(commands.revertToClean(), 0u);
  EXPECT_TRUE(map.statusBar()->currentMessage().contains("select cells or point at one, and press Ctrl+R"));
  // QUndoStack::count() includes undone steps, so the 1 is the first revert, still there to redo.
  // The two reverts that changed nothing pushed no step.
  EXPECT_EQ(map.document().undoStack()->count(), 1);

  // A selection: every changed entry in it, saved or not, whatever is under
  // the pointer, as one step; entries outside stay.
  map.picker()->selectedTile = 40;
  // Two unsaved changes, (4,11) inside the selection below and (9,9) outside it. The undo above
  // also left (3,10) changed, so three entries now differ.
  for (const QPoint cell : {QPoint(4, 11), QPoint(9, 9)})
    Click(windowtest::Drive(map).gridView("mapView"), Qt::LeftButton, cell * 8 + QPoint(1, 1));
  const std::uint16_t outside = map.document().table().At(9 + 9 * 32);
  // Column 2, row 9, 4 wide and 3 high: columns 2 to 5 and rows 9 to 11, which holds (3,10) and
  // (4,11).
  windowtest::Drive(map).gridView("mapView")->setSelection(rom::CellRect{2, 9, 4, 3});
  // The pointer rests on a changed cell outside the selection, so reverting it would show that the
  // pointer had won over the selection.
  Hover(windowtest::Drive(map).gridView("mapView"), {8 * 9 + 1, 8 * 9 + 1});
  EXPECT_EQ(commands.revertToClean(), 2u);
  // The entry left is (9,9).
  EXPECT_EQ(map.cleanImage().changedEntries(0, rom::kMapEntries), 1u);
  EXPECT_EQ(map.document().table().At(9 + 9 * 32), outside);
  EXPECT_EQ(windowtest::Drive(map).action("undoAction")->text(), "&Undo Revert to Clean");
  EXPECT_EQ(commands.revertToClean(), 0u);
  EXPECT_EQ(map.statusBar()->currentMessage(), "The selection holds its clean entries already");
  // A single undo brings back both reverted entries, so the count returns to three.
  windowtest::Drive(map).action("undoAction")->trigger();
  EXPECT_EQ(map.cleanImage().changedEntries(0, rom::kMapEntries), 3u);
  // A selection takes precedence over the pointer, so it is cleared once its part of the test is
  // done.
  windowtest::Drive(map).gridView("mapView")->setSelection(std::nullopt);

  // The block editor: a quadrant under the pointer in the overview.
  blockworks::BlockWindow blocks;
  Open(blocks);
  // Canvas pixel (92,12) is 12 pixels into block 6 both ways (92 - 80 = 12). Past 8 in each
  // direction is the bottom right quadrant, the one that was edited.
  Hover(windowtest::Find<blockworks::BlockOverview>(blocks, "overview"),
        windowtest::Find<blockworks::BlockOverview>(blocks, "overview")
            ->viewportRectOf({16 * 5 + 12, 12, 1, 1})
            .topLeft());
  EXPECT_EQ(blocks.cleanImageCommands().revertToClean(), 1u);
  EXPECT_EQ(blocks.cleanImage().changedEntries(0, rom::kBlockEntries), 0u);
}

TEST_F(ChangesTest, WithoutACleanImageEachCommandSaysWhatToDo) {
  mapworks::MapWindow map;
  dialogs.InstallIn(map);
  ASSERT_TRUE(map.loadRomFile(game));
  editor::CleanImageCommands& commands = map.cleanImageCommands();
  commands.setChangesShown(true);
  // Points at a changed cell, so the missing clean image is the one reason nothing is reverted.
  Hover(windowtest::Drive(map).gridView("mapView"), {8 * 3 + 1, 8 * 10 + 1});
  EXPECT_EQ(commands.revertToClean(), 0u);
  // A file name stands ready, so a patch would be written if the export went as far as asking for
  // one.
  dialogs.patchChoice = folder.Path("game.bps");
  EXPECT_FALSE(commands.exportPatch());
  // One message per command, in the order they were called: Show Changes, Revert to Clean, Export
  // Patch.
  ASSERT_EQ(dialogs.told.size(), 3);
  for (const QString& told : dialogs.told) {
    EXPECT_TRUE(
        told.startsWith("No clean image is named for game.smc. File > Set Clean Image... names the untouched "
                        "image it was made from; then "))
        << told.toStdString();
  }
  EXPECT_TRUE(dialogs.told[0].contains("View > Show Changes marks"));
  EXPECT_TRUE(dialogs.told[1].contains("Revert to Clean puts back its entries in the selection or under the pointer"));
  EXPECT_TRUE(dialogs.told[2].contains("Export Patch... writes the patch"));
  EXPECT_FALSE(QFile::exists(folder.Path("game.bps")));
  EXPECT_EQ(map.document().undoStack()->count(), 0);

  // A file that is no image is refused and names nothing.
  dialogs.cleanChoice = folder.Write("notes.smc", rom::Bytes(rom::kSize512K, 0x55));
  EXPECT_FALSE(commands.setCleanImage());
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].startsWith("Cannot load " + folder.Path("notes.smc") + ": "));
  EXPECT_FALSE(map.cleanImage().isSet());
}

// The patch turns the clean image into the image as saved; unsaved edits
// are saved first only when the user agrees.
TEST_F(ChangesTest, ExportPatchWritesThePatchFromTheCleanImageToTheSavedImage) {
  mapworks::MapWindow map;
  Open(map);
  map.picker()->selectedTile = 40;
  Click(windowtest::Drive(map).gridView("mapView"), Qt::LeftButton, {8 * 7 + 1, 8 * 7 + 1});
  dialogs.patchChoice = folder.Path("game.bps");
  // The fake dialog answers no until confirmAnswer is set. Declining the save stops the export: no
  // patch is written and the edit stays unsaved.
  EXPECT_FALSE(map.cleanImageCommands().exportPatch());
  ASSERT_EQ(dialogs.confirmations.size(), 1);
  EXPECT_EQ(dialogs.confirmations[0], "The patch is made from game.smc as saved. Save the changes to it first?");
  EXPECT_FALSE(QFile::exists(folder.Path("game.bps")));
  EXPECT_TRUE(map.document().isModified());

  dialogs.confirmAnswer = true;
  ASSERT_TRUE(map.cleanImageCommands().exportPatch());
  EXPECT_FALSE(map.document().isModified());
  EXPECT_EQ(dialogs.patchSuggested, folder.Path("game.bps"));
  // Both files are read after the export has saved game.smc, so savedContents includes the click
  // above as well as the two edits from the fixture.
  const rom::Bytes cleanContents = Contents(windowtest::ReadBytes(clean));
  const rom::Bytes savedContents = Contents(windowtest::ReadBytes(game));
  const reference::BpsResult bps = reference::ApplyBps(windowtest::ReadBytes(folder.Path("game.bps")), cleanContents);
  EXPECT_EQ(bps.error, "");
  // Compares the whole contents, so the block edit must be in the patch too, although the map
  // editor made it.
  EXPECT_TRUE(bps.target == savedContents);
  EXPECT_TRUE(bps.metadata.find("<program>mapworks</program>") != std::string::npos);
  EXPECT_TRUE(map.statusBar()->currentMessage().startsWith("Exported game.bps: a BPS patch of "));

  // IPS by its name; a name without either ending becomes a BPS patch.
  dialogs.patchChoice = folder.Path("game.ips");
  ASSERT_TRUE(map.cleanImageCommands().exportPatch());
  const reference::IpsResult ips = reference::ApplyIps(windowtest::ReadBytes(folder.Path("game.ips")), cleanContents);
  EXPECT_EQ(ips.error, "");
  EXPECT_TRUE(ips.target == savedContents);
  dialogs.patchChoice = folder.Path("hack");
  ASSERT_TRUE(map.cleanImageCommands().exportPatch());
  // The name given was "hack", and the file is found as hack.bps.
  EXPECT_TRUE(reference::ApplyBps(windowtest::ReadBytes(folder.Path("hack.bps")), cleanContents).target ==
              savedContents);
  // The two questions are the declined one and the accepted one; the IPS and "hack" exports found
  // nothing unsaved.
  EXPECT_EQ(dialogs.confirmations.size(), 2) << "asked once more before the save, then nothing was unsaved";
}

// The clean image is a fact about the image: both editors find it again,
// another image has its own, and one that no longer loads is named.
TEST_F(ChangesTest, TheCleanImageIsRememberedForEachImage) {
  {
    // The scope ends this window before the next opens, so the clean image has to come from what
    // was stored and not from a live window.
    mapworks::MapWindow map;
    Open(map);
  }
  blockworks::BlockWindow blocks;
  dialogs.InstallIn(blocks);
  ASSERT_TRUE(blocks.loadRomFile(game));
  // setCleanImage() is not called here; the load alone finds the clean image, in the other editor.
  EXPECT_EQ(blocks.cleanImage().path(), clean);
  EXPECT_EQ(blocks.cleanImage().changedEntries(0, rom::kBlockEntries), 1u);

  mapworks::MapWindow map;
  dialogs.InstallIn(map);
  // The contents equal the clean sample, but the image is another file, so nothing is remembered
  // for it.
  ASSERT_TRUE(map.loadRomFile(folder.Write("other.smc", testsupport::SampleImage())));
  EXPECT_FALSE(map.cleanImage().isSet());
  // Removed before game.smc is loaded again, so the load finds a remembered path that no longer
  // opens. The load itself must still succeed.
  QFile::remove(clean);
  ASSERT_TRUE(map.loadRomFile(game));
  EXPECT_FALSE(map.cleanImage().isSet());
  EXPECT_TRUE(map.statusBar()->currentMessage().startsWith("The clean image clean.smc no longer loads (Cannot open " +
                                                           clean + ": "))
      << map.statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(dialogs.errors.isEmpty()) << "a load says it without a message box";
}

}  // namespace
