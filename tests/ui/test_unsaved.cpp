// Keeping the user's work: the title with the image's name and the modified
// marker, the Save / Discard / Cancel question before Load Rom, closing and
// Quit would lose edits, saving straight into the current image, the
// status line after a save, and the File and Edit menus' items and keys.
#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blockworks/blockwindow.h"
#include "editor/editorwindow.h"
#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/entrytable.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "testsupport/imagebuilder.h"
#include "windowtest.h"

namespace {

using testsupport::SampleImage;
using ui::UnsavedChoice;
using windowtest::Click;

// What an image holds for the map editor.
rom::EntryTable MapTableIn(const QString& path) {
  // Decodes the file on disk afresh instead of asking the window, so a comparison with this table
  // shows what a save really wrote.
  return rom::EntryTable::FromLoaded(rom::DecodeRom(windowtest::ReadBytes(path), rom::MapLayout()).tables);
}

// Holds one map window with scripted dialogs and two image files. The tests act through the
// window's menu items, clicks and keys, then check three things against each other: the window's
// state, the questions and errors the dialogs counted, and the entries read back from the files.
// The window is shown from the start because a successful close is recognised by its no longer
// being visible.
class UnsavedWork : public ::testing::Test {
 protected:
  UnsavedWork() {
    dialogs.InstallIn(window);
    window.show();
  }
  // Loads "first.smc" and places one tile on it.
  void LoadAndEdit() {
    ASSERT_TRUE(window.loadRomFile(first));
    window.picker()->selectedTile = 40;
    Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {20, 20});
    // The later checks mean something only if the click really changed an entry, so this is
    // asserted before the table is kept.
    ASSERT_TRUE(window.isWindowModified());
    // A copy, so it still holds the edited state when the window goes on to another image or edit.
    edited = window.document().table();
  }

  // Declared before the paths that are written through it, and before the window, which is
  // therefore destroyed while the files and dialogs still exist.
  windowtest::ImageFolder folder;
  QString first = folder.Write("first.smc", SampleImage());
  QString second = folder.Write("second.smc", SampleImage());
  testsupport::FakeDialogs dialogs;
  mapworks::MapWindow window;
  rom::EntryTable edited;
};

// "[*]" is Qt's placeholder for the modified marker. windowTitle() returns it unchanged whether or
// not there are edits, so the marker is checked through isWindowModified() and the title text only
// for the image's name.
TEST_F(UnsavedWork, TheTitleNamesTheImageAndMarksEdits) {
  EXPECT_EQ(window.windowTitle(), "Vanto Overworld Editor");
  ASSERT_TRUE(window.loadRomFile(first));
  EXPECT_EQ(window.windowTitle(), "first.smc[*] - Vanto Overworld Editor");
  EXPECT_FALSE(window.isWindowModified());
  Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {20, 20});
  EXPECT_TRUE(window.isWindowModified());
  windowtest::Drive(window).action("undoAction")->trigger();
  EXPECT_FALSE(window.isWindowModified());

  blockworks::BlockWindow blocks;
  // The fixture installs its dialogs in the map window only, so this second window needs them as
  // well.
  dialogs.InstallIn(blocks);
  EXPECT_EQ(blocks.windowTitle(), "Vanto Overworld Change Editor Part 2");
  ASSERT_TRUE(blocks.loadRomFile(second));
  EXPECT_EQ(blocks.windowTitle(), "second.smc[*] - Vanto Overworld Change Editor Part 2");
  Click(windowtest::Drive(blocks).gridView("blockView"), Qt::LeftButton, {0, 0});
  EXPECT_TRUE(blocks.isWindowModified());
}

// What the user asked for, how they answer the question, and what remains.
TEST_F(UnsavedWork, LoadRomClosingAndQuitAskBeforeEditsAreLost) {
  // The two tables below are crossed, three ways of leaving with four answers, which makes twelve
  // rounds on the same window. The expected values follow from two flags: closes tells which
  // effect to look for, and goesOn whether it may happen.
  struct Ending {
    const char* name;
    std::function<void(mapworks::MapWindow&)> act;
    bool closes;  // else it loads the second image
  };
  const Ending endings[] = {
      {"Load Rom", [](mapworks::MapWindow& w) { windowtest::Drive(w).action("loadRomAction")->trigger(); }, false},
      {"closing the window", [](mapworks::MapWindow& w) { w.close(); }, true},
      {"Quit", [](mapworks::MapWindow& w) { windowtest::Drive(w).action("quitAction")->trigger(); }, true},
  };
  struct Answer {
    const char* name;
    UnsavedChoice choice;
    bool saveFails;
    bool goesOn;      // the window closes or the load happens
    bool savedEdits;  // the first image holds the edits afterwards
  };
  // A failed save counts like Cancel for the window: it neither closes nor loads, and the edits
  // stay. It differs in the one error reported.
  const Answer answers[] = {
      {"Save", UnsavedChoice::Save, false, true, true},
      {"Discard", UnsavedChoice::Discard, false, true, false},
      {"Cancel", UnsavedChoice::Cancel, false, false, false},
      {"Save, which fails", UnsavedChoice::Save, true, false, false},
  };
  for (const Ending& ending : endings) {
    for (const Answer& answer : answers) {
      SCOPED_TRACE(testing::Message() << ending.name << ", answered " << answer.name);
      // An earlier round may have saved edits into this file or removed it, so it is written anew
      // before LoadAndEdit loads it.
      folder.Write("first.smc", SampleImage());
      // An earlier round may have closed the window, and the check for closing below needs it
      // visible at the start.
      window.show();
      LoadAndEdit();
      // Resets the recorded questions and errors, so the counts below cover this round alone. The
      // object is assigned in place, as the window goes on using the one installed by the
      // constructor. The answers have to be set after this line.
      dialogs = {};
      dialogs.loadChoice = second;
      dialogs.unsavedChoice = answer.choice;
      // A save into an image that is gone fails: saving never creates one.
      if (answer.saveFails) QFile::remove(first);
      ending.act(window);

      // Asked exactly once, with the file's name and without its folder.
      EXPECT_EQ(dialogs.unsavedQuestions, QStringList{"first.smc"});
      EXPECT_EQ(dialogs.saveQuestions, 0) << "Save goes into the image loaded";
      // The file dialog opens only for Load Rom and only once the edits are dealt with: after
      // Cancel or a failed save the count stays 0.
      EXPECT_EQ(dialogs.loadQuestions, !ending.closes && answer.goesOn ? 1 : 0) << "the question comes first";
      EXPECT_EQ(dialogs.errors.size(), answer.saveFails ? 1 : 0);
      const bool closed = !window.isVisible();
      EXPECT_EQ(closed, ending.closes && answer.goesOn);
      // Told by the path, as both files are written from SampleImage().
      const bool loadedSecond = window.imagePath() == second;
      EXPECT_EQ(loadedSecond, !ending.closes && answer.goesOn);
      if (!answer.goesOn) {
        EXPECT_TRUE(window.document().table() == edited) << "the edits stay";
        EXPECT_TRUE(window.isWindowModified());
      }
      // When the save was made to fail, the file has been removed and there is nothing to decode.
      if (!answer.saveFails) {
        // Checks both directions: after Save the file equals the edited table, after Discard or
        // Cancel it must still differ from it.
        EXPECT_EQ(MapTableIn(first) == edited, answer.savedEdits);
      }
      window.document().undoStack()->clear();  // no question at the next load
    }
  }
}

// Covers two ways to have nothing unsaved: an edit that was undone, before Load Rom, and an edit
// that was saved, before closing. The list of questions is checked once at the end and so speaks
// for both.
TEST_F(UnsavedWork, NothingIsAskedWithoutUnsavedEdits) {
  ASSERT_TRUE(window.loadRomFile(first));
  Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {20, 20});
  windowtest::Drive(window).action("undoAction")->trigger();  // back to what the image holds
  dialogs.loadChoice = second;
  windowtest::Drive(window).action("loadRomAction")->trigger();
  EXPECT_EQ(window.imagePath(), second);
  Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {20, 20});
  windowtest::Drive(window).action("saveAction")->trigger();
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(dialogs.unsavedQuestions.isEmpty());
}

TEST_F(UnsavedWork, SaveWritesIntoTheImageLastLoadedOrSavedAndSaysSo) {
  LoadAndEdit();
  windowtest::Drive(window).action("saveAction")->trigger();
  EXPECT_EQ(dialogs.saveQuestions, 0);
  EXPECT_TRUE(MapTableIn(first) == edited);
  EXPECT_FALSE(window.isWindowModified());
  EXPECT_TRUE(window.statusBar()->currentMessage().startsWith("Saved to $"));
  // The status line is short; the tool tip carries the longer report, which begins with the file's
  // full path in the platform's own notation.
  EXPECT_TRUE(window.statusBar()->toolTip().startsWith("Saved " + QDir::toNativeSeparators(first)));

  // Save Rom asks, and the image chosen becomes the one Save writes into.
  Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {100, 100});
  EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty()) << "an edit makes the line stale";
  // Holds both edits, while edited holds only the first. The two tables tell below which save
  // reached which file.
  const rom::EntryTable twice = window.document().table();
  dialogs.saveChoice = second;
  windowtest::Drive(window).action("saveRomAction")->trigger();
  EXPECT_EQ(dialogs.saveQuestions, 1);
  EXPECT_TRUE(MapTableIn(second) == twice);
  // Save Rom into the second image must leave the first as the earlier Save wrote it.
  EXPECT_TRUE(MapTableIn(first) == edited);
  EXPECT_EQ(window.windowTitle(), "second.smc[*] - Vanto Overworld Editor");
  EXPECT_TRUE(window.statusBar()->toolTip().startsWith("Saved " + QDir::toNativeSeparators(second)));
  Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, {200, 200});
  windowtest::Drive(window).action("saveAction")->trigger();
  // Still 1, the question from Save Rom: the plain Save after it went into the second image
  // without asking.
  EXPECT_EQ(dialogs.saveQuestions, 1);
  EXPECT_TRUE(MapTableIn(second) == window.document().table());
  EXPECT_TRUE(MapTableIn(first) == edited);
}

// Two saves that come to nothing, one after the other. Save Rom has no file chosen, which counts
// one question and no error; Save then finds its image removed, which counts one error and no
// further question. The totals of 1 and 1 at the end therefore tell the two cases apart.
TEST_F(UnsavedWork, AFailedOrCancelledSaveKeepsTheEditsMarked) {
  LoadAndEdit();
  dialogs.saveChoice.clear();
  windowtest::Drive(window).action("saveRomAction")->trigger();
  QFile::remove(first);
  windowtest::Drive(window).action("saveAction")->trigger();
  EXPECT_EQ(dialogs.saveQuestions, 1);
  EXPECT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(window.isWindowModified());
  EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
  // Neither attempt may change which image the window belongs to.
  EXPECT_EQ(window.imagePath(), first);
}

// The existing items keep their texts and mnemonics; the new ones use
// others. Saving, exporting and the picker wait for a load, Open Recent for
// an image opened before.
TEST_F(UnsavedWork, MenusOfferTheirItemsWithTheirKeys) {
  blockworks::BlockWindow blocks;
  // Both programs' windows share the base class EditorWindow, so one list of expectations serves
  // for the two of them.
  for (editor::EditorWindow* w : std::vector<editor::EditorWindow*>{&window, &blocks}) {
    SCOPED_TRACE(w->windowTitle().toStdString());
    struct Item {
      QAction* action;
      const char* text;
      // Empty where the item is expected to have no shortcut at all.
      std::vector<QKeySequence> keys;
    };
    const Item items[] = {
        {windowtest::Drive(*w).action("loadRomAction"), "&Load Rom", {QKeySequence("Ctrl+O")}},
        {windowtest::Drive(*w).action("saveAction"), "Sa&ve", {QKeySequence("Ctrl+S")}},
        {windowtest::Drive(*w).action("saveRomAction"), "&Save Rom", {QKeySequence("Ctrl+Shift+S")}},
        {windowtest::Drive(*w).action("exportAction"), "&Export Image...", {}},
        {windowtest::Drive(*w).action("quitAction"), "&Quit", {QKeySequence("Ctrl+Q")}},
        {windowtest::Drive(*w).action("undoAction"), "&Undo", {QKeySequence("Ctrl+Z")}},
        {windowtest::Drive(*w).action("redoAction"), "&Redo", {QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}},
        {windowtest::Drive(*w).action("zoomInAction"), "Zoom &In", {QKeySequence("Ctrl+="), QKeySequence("Ctrl++")}},
        {windowtest::Drive(*w).action("zoomOutAction"), "Zoom &Out", {QKeySequence("Ctrl+-")}},
        {windowtest::Drive(*w).action("actualSizeAction"), "&Actual Size", {QKeySequence("Ctrl+0")}},
        {windowtest::Drive(*w).action("gridAction"), "Show &Grid", {QKeySequence("Ctrl+G")}},
        {windowtest::Drive(*w).action("pickerAction"), "Tile &Picker", {}},
        {windowtest::Drive(*w).menu("recentMenu")->menuAction(), "Open &Recent", {}},
    };
    for (const Item& item : items) {
      EXPECT_EQ(item.action->text(), item.text);
      // The lists are compared in order. For Redo, Ctrl+Shift+Z has to come before Ctrl+Y, as Qt
      // takes the first as the primary shortcut, the one a menu displays.
      EXPECT_EQ(item.action->shortcuts(), QList<QKeySequence>(item.keys.begin(), item.keys.end())) << item.text;
    }
    EXPECT_EQ(windowtest::Drive(*w).menu("fileMenu")->title(), "&File");
    EXPECT_EQ(windowtest::Drive(*w).menu("editMenu")->title(), "&Edit");
    EXPECT_EQ(windowtest::Drive(*w).menu("viewMenu")->title(), "&View");
    EXPECT_EQ(windowtest::Drive(*w).menu("fileMenu")->actions().first(), windowtest::Drive(*w).action("loadRomAction"));
    // Nothing to save, export, show in the picker or open again yet.
    for (QAction* waiting :
         {windowtest::Drive(*w).action("saveAction"), windowtest::Drive(*w).action("saveRomAction"),
          windowtest::Drive(*w).action("exportAction"), windowtest::Drive(*w).action("pickerAction"),
          windowtest::Drive(*w).action("undoAction"), windowtest::Drive(*w).menu("recentMenu")->menuAction()})
      EXPECT_FALSE(waiting->isEnabled()) << waiting->text().toStdString();
    // The map window comes first in the loop and has loaded this image by the time the block
    // window is checked. That Open Recent is still disabled there shows that the two windows do
    // not share a list. Undo is left out of the items expected to be ready, since a load alone
    // gives nothing to undo.
    ASSERT_TRUE(w->loadRomFile(first));
    for (QAction* ready : {windowtest::Drive(*w).action("saveAction"), windowtest::Drive(*w).action("saveRomAction"),
                           windowtest::Drive(*w).action("exportAction"), windowtest::Drive(*w).action("pickerAction"),
                           windowtest::Drive(*w).menu("recentMenu")->menuAction()})
      EXPECT_TRUE(ready->isEnabled()) << ready->text().toStdString();
  }
}

// The presses alternate undo and redo and end on a redo, so the edit is in place again after the
// four of them. The second target thus starts from the same state as the first, and Ctrl+S
// afterwards has the edit to write.
TEST_F(UnsavedWork, TheKeysReachTheirItems) {
  LoadAndEdit();
  struct Press {
    const char* keys;
    // Compared with its mnemonic mark, exactly as the action holds it.
    const char* undoText;  // what the Edit menu offers afterwards
  };
  const Press presses[] = {
      {"Ctrl+Z", "&Undo"},
      {"Ctrl+Shift+Z", "&Undo Place Tile 40"},
      {"Ctrl+Z", "&Undo"},
      {"Ctrl+Y", "&Undo Place Tile 40"},
  };
  // From the main window and from the picker alike.
  for (QWidget* target : {static_cast<QWidget*>(&window), static_cast<QWidget*>(window.picker())}) {
    // Qt matches shortcuts against the active window, so the target has to be made active before
    // keys are sent to it.
    QApplication::setActiveWindow(target);
    for (const Press& press : presses) {
      QTest::keySequence(target, QKeySequence(press.keys));
      EXPECT_EQ(windowtest::Drive(window).action("undoAction")->text(), press.undoText) << press.keys;
    }
  }
  // The loop ends with the picker active, so the main window is made active again for the last two
  // keys.
  QApplication::setActiveWindow(&window);
  QTest::keySequence(&window, QKeySequence("Ctrl+S"));
  EXPECT_TRUE(MapTableIn(first) == edited);
  EXPECT_EQ(dialogs.saveQuestions, 0);
  // Comes after the save on purpose: with nothing unsaved, Quit closes the window without a
  // question.
  QTest::keySequence(&window, QKeySequence("Ctrl+Q"));
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
