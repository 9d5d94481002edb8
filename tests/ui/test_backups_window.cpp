// Backups as the editors make and show them: one before the first save of
// each run, a failure said in the status bar while the save goes on, File >
// Backups... with Restore as one undoable edit and Show Folder, and the two
// settings of saving.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/backupsdialog.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/backups.h"
#include "rom/checksum.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/userfolders.h"
#include "ui/savingsettings.h"
#include "windowtest.h"

namespace {

using testsupport::SampleImage;
using windowtest::Click;
using windowtest::ReadBytes;

// Decodes the file on disk afresh, so a comparison with it shows what a save wrote and not what
// the window holds.
rom::EntryTable MapTableIn(const QString& path) {
  return rom::EntryTable::FromLoaded(rom::DecodeRom(ReadBytes(path), rom::MapLayout()).tables);
}

class WindowBackups : public ::testing::Test {
 protected:
  // The fake dialogs go in before anything can ask a question; a real modal dialog would stop the
  // test.
  WindowBackups() {
    dialogs.InstallIn(window);
    window.show();
  }
  // A run of the editor: a window of its own.
  void Open(mapworks::MapWindow& editor) {
    dialogs.InstallIn(editor);
    // A fatal failure inside a helper leaves only the helper, so the calling test carries on after
    // it.
    ASSERT_TRUE(editor.loadRomFile(image));
  }
  void Edit(mapworks::MapWindow& editor, int tile, QPoint at = {20, 20}) {
    // At 8 pixels a cell the default point lies in column 2, row 2. Callers choose a new tile for
    // each edit, since placing the tile already there would change nothing; the check below
    // confirms that the window became modified.
    editor.picker()->selectedTile = tile;
    Click(windowtest::Drive(editor).gridView("mapView"), Qt::LeftButton, at);
    ASSERT_TRUE(editor.isWindowModified());
  }
  // The tests rely on the order of this list: the newest backup comes first.
  std::vector<rom::Backup> Backups() const {
    return rom::ListBackups(rom::BackupsFolder(), rom::ResolvedImagePath(image.toStdString()));
  }

  windowtest::ImageFolder folder;
  // Uses folder in its initializer, so it must stay declared after it. The windows use the
  // dialogs, so those are declared before the window and outlive it.
  QString image = folder.Write("game.smc", SampleImage());
  testsupport::FakeDialogs dialogs;
  mapworks::MapWindow window;
};

TEST_F(WindowBackups, OneBeforeTheFirstSaveOfEachRun) {
  Open(window);
  Edit(window, 40);
  ASSERT_TRUE(window.save());
  ASSERT_EQ(Backups().size(), 1u);
  // The backup holds the image as it was before the save, not the edited one.
  EXPECT_EQ(ReadBytes(QString::fromStdString(Backups()[0].path)), SampleImage());
  Edit(window, 41);
  ASSERT_TRUE(window.save());
  EXPECT_EQ(Backups().size(), 1u);

  // Must be read before the next run saves, as that save overwrites these bytes and its backup is
  // compared with them.
  const rom::Bytes savedByFirstRun = ReadBytes(image);
  mapworks::MapWindow nextRun;
  Open(nextRun);
  Edit(nextRun, 42);
  ASSERT_TRUE(nextRun.save());
  ASSERT_EQ(Backups().size(), 2u);
  EXPECT_EQ(ReadBytes(QString::fromStdString(Backups()[0].path)), savedByFirstRun);
}

TEST_F(WindowBackups, AFailedBackupIsReportedWhileTheSaveGoesOn) {
  const std::string backups = rom::BackupsFolder();
  // Only the parent is created. The one-byte file then takes the folder's own path, so the backup
  // cannot create its folder, while the image itself can still be written.
  std::filesystem::create_directories(std::filesystem::path(backups).parent_path());
  testsupport::WriteFile(backups, {0});  // a file where the folder belongs
  Open(window);
  Edit(window, 40);
  ASSERT_TRUE(window.save());
  const QString message = window.statusBar()->currentMessage();
  EXPECT_TRUE(message.endsWith(QStringLiteral("; no backup"))) << message.toStdString();
  const QString report = window.statusBar()->toolTip();
  EXPECT_TRUE(report.contains(QStringLiteral("\nNo backup was made: Cannot back up "))) << report.toStdString();
  EXPECT_FALSE(window.isWindowModified());
  EXPECT_EQ(MapTableIn(image), window.document().table());
  // The failure is told in the status bar and its tooltip alone; no error dialog may interrupt a
  // save that succeeded.
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// Restore makes the table the backup's as one undo step; saving keeps it.
TEST_F(WindowBackups, RestoreIsOneUndoableEdit) {
  Open(window);
  const rom::EntryTable original = window.document().table();
  // This first save makes the backup, which therefore holds the original table. The two edits
  // after it stay unsaved, so the restore has to undo saved and unsaved changes together.
  Edit(window, 40);
  ASSERT_TRUE(window.save());
  Edit(window, 41, {20, 40});
  Edit(window, 42, {20, 60});
  const rom::EntryTable edited = window.document().table();

  windowtest::Drive(window).action("backupsAction")->trigger();
  editor::BackupsDialog* dialog = window.backupsDialog;
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(dialog->backupList->topLevelItemCount(), 1);
  EXPECT_EQ(dialog->backupList->topLevelItem(0)->text(2),
            QStringLiteral("%1 entries differ").arg(rom::DifferingEntries(original, edited, 0, edited.Size()).size()));
  EXPECT_TRUE(dialog->folderLabel->text().contains(QString::fromStdString(Backups()[0].path).section('/', 0, -2)));
  dialog->showFolderButton->click();
  // The section drops the last part of the path: "/a/b/c" becomes "/a/b", the folder holding the
  // backup.
  EXPECT_EQ(dialogs.foldersShown, QStringList{QString::fromStdString(Backups()[0].path).section('/', 0, -2)});

  dialog->restoreButton->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(window.document().table(), original);
  EXPECT_TRUE(window.isWindowModified());
  windowtest::Drive(window).action("undoAction")->trigger();
  // One undo brings back all three edits, so the restore was a single step and kept the history
  // before it.
  EXPECT_EQ(window.document().table(), edited);
  windowtest::Drive(window).action("redoAction")->trigger();
  ASSERT_TRUE(window.save());
  EXPECT_EQ(MapTableIn(image), original);
}

// The number kept and the checksum switch are settings of every run.
TEST_F(WindowBackups, TheirSettingsHoldForLaterRuns) {
  Open(window);
  // The switch starts off because the settings are cleared before each test.
  EXPECT_FALSE(windowtest::Drive(window).action("fixChecksumAction")->isChecked());
  windowtest::Drive(window).action("fixChecksumAction")->trigger();
  windowtest::Drive(window).action("backupsAction")->trigger();
  ASSERT_NE(window.backupsDialog, nullptr);
  EXPECT_EQ(window.backupsDialog->keptBox->value(), rom::kDefaultBackupsKept);
  window.backupsDialog->keptBox->setValue(0);
  // The number holds although the dialog is dismissed with reject, so it does not wait for an
  // accepting button.
  window.backupsDialog->reject();

  mapworks::MapWindow nextRun;
  Open(nextRun);
  EXPECT_TRUE(windowtest::Drive(nextRun).action("fixChecksumAction")->isChecked());
  EXPECT_EQ(ui::ReadSavingSettings().backupsKept, 0);
  Edit(nextRun, 40);
  ASSERT_TRUE(nextRun.save());
  // With 0 kept, even the first save of a run leaves no backup.
  EXPECT_TRUE(Backups().empty());
  EXPECT_TRUE(rom::ReadChecksum(rom::Bytes(ReadBytes(image))).Matches());
}

}  // namespace
