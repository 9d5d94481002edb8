// Crash recovery as the user meets it: a recovery file written soon after
// an edit and gone once the edits are saved, undone, discarded or the
// window closes; after an editor is killed, the next load asks, and Recover
// puts the edits back as one undoable step that a save keeps; the question
// says when the image changed on disk since; and editors of one image,
// of either kind, keep their own files.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "blockworks/blockwindow.h"
#include "editor/backupsdialog.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/recovery.h"
#include "rom/save.h"
#include "rom/tileentry.h"
#include "rom/userfolders.h"
#include "ui/savingsettings.h"
#include "windowtest.h"

extern char** environ;

namespace {

using testsupport::SampleImage;
using ui::RecoveryChoice;
using windowtest::Click;
using windowtest::ReadBytes;

rom::EntryTable MapTableIn(const QString& path) {
  return rom::EntryTable::FromLoaded(rom::DecodeRom(ReadBytes(path), rom::MapLayout()).tables);
}

// The files in the recovery folder that hold edits.
std::vector<std::string> RecoveryFiles() {
  std::vector<std::string> files;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(rom::RecoveryFolder(), missing)) {
    if (entry.path().extension() == ".recovery") files.push_back(entry.path().string());
  }
  return files;
}

rom::Recovery ReadRecovery(const std::string& path) {
  return rom::DecodeRecovery(ReadBytes(QString::fromStdString(path)));
}

class Recovery : public ::testing::Test {
 protected:
  // A window of its own for each run of an editor.
  std::unique_ptr<mapworks::MapWindow> Run() {
    auto window = std::make_unique<mapworks::MapWindow>();
    dialogs.InstallIn(*window);
    window->show();
    return window;
  }
  void Place(mapworks::MapWindow& window, int tile, QPoint at) {
    window.picker()->selectedTile = tile;
    Click(windowtest::Drive(window).gridView("mapView"), Qt::LeftButton, at);
  }

  windowtest::ImageFolder folder;
  QString image = folder.Write("game.smc", SampleImage());
  QString other = folder.Write("other.smc", SampleImage());
  testsupport::FakeDialogs dialogs;
};

TEST_F(Recovery, IsWrittenSoonAfterAnEditWithoutHoldingUpTheWindow) {
  auto window = Run();
  ASSERT_TRUE(window->loadRomFile(image));
  QElapsedTimer clock;
  clock.start();
  Place(*window, 40, {4, 4});
  EXPECT_LT(clock.elapsed(), 500) << "the click waited for the disk";
  while (RecoveryFiles().empty() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_LT(clock.elapsed(), 2500);
  ASSERT_EQ(RecoveryFiles().size(), 1u);
  const rom::Recovery recovery = ReadRecovery(RecoveryFiles()[0]);
  EXPECT_EQ(recovery.program, "mapworks");
  EXPECT_EQ(recovery.image, std::filesystem::canonical(image.toStdString()).string());
  EXPECT_EQ(recovery.loaded, rom::EntriesOf(rom::LoadRom(image.toStdString(), rom::MapLayout()).tables));
  EXPECT_EQ(recovery.edited, window->document().table().ToTables());
}

// However the edits end, the file goes with them.
TEST_F(Recovery, GoesWhenTheEditsAreSavedUndoneDiscardedOrTheWindowCloses) {
  struct Ending {
    const char* what;
    std::function<void(mapworks::MapWindow&)> act;
  };
  const Ending endings[] = {
      {"saved", [](mapworks::MapWindow& w) { ASSERT_TRUE(w.save()); }},
      {"undone", [](mapworks::MapWindow& w) { windowtest::Drive(w).action("undoAction")->trigger(); }},
      {"discarded for another image",
       [&](mapworks::MapWindow& w) {
         dialogs.unsavedChoice = ui::UnsavedChoice::Discard;
         ASSERT_TRUE(w.loadRomFile(other));
       }},
      {"closed, saving",
       [&](mapworks::MapWindow& w) {
         dialogs.unsavedChoice = ui::UnsavedChoice::Save;
         ASSERT_TRUE(w.close());
       }},
      {"closed, discarding",
       [&](mapworks::MapWindow& w) {
         dialogs.unsavedChoice = ui::UnsavedChoice::Discard;
         ASSERT_TRUE(w.close());
       }},
  };
  int tile = 40;  // a tile the image does not hold there yet
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    auto window = Run();
    ASSERT_TRUE(window->loadRomFile(image));
    Place(*window, ++tile, {4, 4});
    window->finishRecoveryFile();
    ASSERT_EQ(RecoveryFiles().size(), 1u);
    ending.act(*window);
    window->finishRecoveryFile();
    EXPECT_TRUE(RecoveryFiles().empty());
    EXPECT_EQ(window->recoveryFile(), "");
  }
  // Closing is cancelled: the edits and their file stay.
  auto window = Run();
  ASSERT_TRUE(window->loadRomFile(image));
  Place(*window, ++tile, {4, 4});
  dialogs.unsavedChoice = ui::UnsavedChoice::Cancel;
  EXPECT_FALSE(window->close());
  window->finishRecoveryFile();
  EXPECT_EQ(RecoveryFiles().size(), 1u);
}

// Turned off in File > Backups..., no file is kept, and the one kept goes.
TEST_F(Recovery, IsNotKeptWhenTurnedOff) {
  auto window = Run();
  ASSERT_TRUE(window->loadRomFile(image));
  Place(*window, 40, {4, 4});
  window->finishRecoveryFile();
  ASSERT_EQ(RecoveryFiles().size(), 1u);
  windowtest::Drive(*window).action("backupsAction")->trigger();
  ASSERT_TRUE(window->backupsDialog->recoveryBox->isChecked());
  window->backupsDialog->recoveryBox->setChecked(false);
  window->backupsDialog->reject();
  Place(*window, 41, {12, 4});
  window->finishRecoveryFile();
  EXPECT_TRUE(RecoveryFiles().empty());
  EXPECT_FALSE(ui::ReadSavingSettings().keepRecovery);
}

// A recovery folder that cannot take the file: the status bar says why,
// once, and editing and saving go on.
TEST_F(Recovery, ThatCannotBeKeptIsReportedOnce) {
  std::filesystem::create_directories(std::filesystem::path(rom::RecoveryFolder()).parent_path());
  testsupport::WriteFile(rom::RecoveryFolder(), {0});  // a file where the folder belongs
  auto window = Run();
  ASSERT_TRUE(window->loadRomFile(image));
  Place(*window, 40, {4, 4});
  window->finishRecoveryFile();
  QApplication::processEvents();
  const QString message = window->statusBar()->currentMessage();
  EXPECT_TRUE(message.startsWith("Cannot keep unsaved edits for recovery in ")) << message.toStdString();
  window->statusBar()->clearMessage();
  Place(*window, 41, {12, 4});
  window->finishRecoveryFile();
  QApplication::processEvents();
  EXPECT_EQ(window->statusBar()->currentMessage(), "");
  EXPECT_TRUE(window->save());
}

// The map editor, killed while it had edits: the next run asks, puts them
// back as one undoable step, and a save keeps them.
TEST_F(Recovery, BringsBackTheEditsOfAKilledEditor) {
  const std::string program = EDIT_AND_WAIT_PROGRAM;
  const std::string imagePath = image.toStdString();
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(imagePath.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  char said[16] = {};
  const ssize_t count = ::read(output[0], said, sizeof said - 1);  // "ready", once its file is written
  ::close(output[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(std::string(said, count > 0 ? static_cast<std::size_t>(count) : 0), "ready\n");
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(RecoveryFiles().size(), 1u);

  const rom::EntryTable before = MapTableIn(image);
  const std::uint16_t placed = rom::PackTileEntryWord(rom::TileEntry{false, false, false, 5, 77});
  rom::EntryTable expected = before;
  for (const std::size_t entry : {0u, 32u, 64u}) expected.Set(entry, placed);
  ASSERT_NE(expected, before);

  auto window = Run();
  dialogs.recoveryChoice = RecoveryChoice::Recover;
  ASSERT_TRUE(window->loadRomFile(image));
  ASSERT_EQ(dialogs.recoveryQuestions.size(), 1);
  EXPECT_TRUE(dialogs.recoveryQuestions[0].startsWith("Recover 3 unsaved changes from "))
      << dialogs.recoveryQuestions[0].toStdString();
  EXPECT_FALSE(dialogs.recoveryQuestions[0].contains("changed on disk"));
  EXPECT_EQ(window->document().table(), expected);
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("Recovered 3 unsaved changes"));
  windowtest::Drive(*window).action("undoAction")->trigger();
  EXPECT_EQ(window->document().table(), before);
  windowtest::Drive(*window).action("redoAction")->trigger();
  ASSERT_TRUE(window->save());
  EXPECT_EQ(MapTableIn(image), expected);
  window->finishRecoveryFile();
  EXPECT_TRUE(RecoveryFiles().empty());
  EXPECT_EQ(window->recoveryFile(), "");
}

// An editor that ended without saving (destroyed, as a crash ends it) and
// an image saved since by someone else: the question says so, and the
// edits go over the image as it is now.
TEST_F(Recovery, SaysWhenTheImageChangedOnDiskSince) {
  const rom::EntryTable loaded = MapTableIn(image);
  rom::EntryTable edited;
  {
    auto crashed = Run();
    ASSERT_TRUE(crashed->loadRomFile(image));
    Place(*crashed, 40, {4, 4});
    crashed->finishRecoveryFile();
    edited = crashed->document().table();
  }
  rom::EntryTable onDisk = loaded;
  onDisk.Set(500, static_cast<std::uint16_t>(loaded.At(500) ^ 0x0155));
  rom::SaveContext elsewhere;
  ASSERT_FALSE(rom::SaveTables(image.toStdString(), rom::MapLayout(), onDisk.ToTables(), elsewhere).has_value());

  // Later leaves the file for the next load; Discard removes it.
  for (const RecoveryChoice choice : {RecoveryChoice::Later, RecoveryChoice::Discard}) {
    dialogs.recoveryQuestions.clear();
    dialogs.recoveryChoice = choice;
    auto window = Run();
    ASSERT_TRUE(window->loadRomFile(image));
    ASSERT_EQ(dialogs.recoveryQuestions.size(), 1);
    EXPECT_TRUE(dialogs.recoveryQuestions[0].contains(
        "The map in game.smc has been changed on disk since then; recovering puts these changes over it."))
        << dialogs.recoveryQuestions[0].toStdString();
    EXPECT_EQ(window->document().table(), onDisk);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(RecoveryFiles().size(), choice == RecoveryChoice::Later ? 1u : 0u);
  }

  // Once more, recovered this time.
  {
    auto crashed = Run();
    ASSERT_TRUE(crashed->loadRomFile(image));
    Place(*crashed, 41, {12, 4});
    crashed->finishRecoveryFile();
  }
  ASSERT_FALSE(rom::SaveTables(image.toStdString(), rom::MapLayout(), loaded.ToTables(), elsewhere).has_value());
  dialogs.recoveryChoice = RecoveryChoice::Recover;
  auto window = Run();
  ASSERT_TRUE(window->loadRomFile(image));
  rom::EntryTable expected = loaded;
  expected.Set(1, window->document().table().At(1));
  EXPECT_NE(expected.At(1), loaded.At(1));
  EXPECT_EQ(window->document().table(), expected);
}

// The map and the block editor each keep their own file; a second map
// editor on the image neither asks about nor takes the first one's while
// it runs, and keeps its edits in a file of its own.
TEST_F(Recovery, EditorsOfOneImageKeepTheirOwn) {
  auto first = Run();
  ASSERT_TRUE(first->loadRomFile(image));
  Place(*first, 40, {4, 4});
  first->finishRecoveryFile();
  blockworks::BlockWindow blocks;
  dialogs.InstallIn(blocks);
  ASSERT_TRUE(blocks.loadRomFile(image));
  Click(windowtest::Drive(blocks).gridView("blockView"), Qt::LeftButton, {0, 0});
  blocks.finishRecoveryFile();

  dialogs.recoveryChoice = RecoveryChoice::Recover;
  auto second = Run();
  ASSERT_TRUE(second->loadRomFile(image));
  EXPECT_TRUE(dialogs.recoveryQuestions.isEmpty());
  EXPECT_FALSE(second->isWindowModified());
  Place(*second, 41, {12, 4});
  second->finishRecoveryFile();
  ASSERT_EQ(RecoveryFiles().size(), 3u);
  EXPECT_NE(second->recoveryFile(), first->recoveryFile());
  EXPECT_NE(blocks.recoveryFile(), first->recoveryFile());
  EXPECT_EQ(ReadRecovery(blocks.recoveryFile()).program, "blockworks");

  const std::string secondsFile = second->recoveryFile();
  const std::uint16_t secondsEdit = second->document().table().At(1);
  ASSERT_TRUE(first->save());
  first->finishRecoveryFile();
  EXPECT_EQ(RecoveryFiles().size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(secondsFile));
  second.reset();  // ends without saving, as a crash ends it
  auto third = Run();
  dialogs.recoveryChoice = RecoveryChoice::Recover;
  dialogs.unsavedChoice = ui::UnsavedChoice::Discard;
  ASSERT_TRUE(third->loadRomFile(image));
  ASSERT_EQ(dialogs.recoveryQuestions.size(), 1);
  EXPECT_TRUE(dialogs.recoveryQuestions[0].contains("changed on disk")) << "the first editor saved since";
  EXPECT_EQ(third->document().table().At(1), secondsEdit);
}

}  // namespace
