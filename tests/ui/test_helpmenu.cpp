// The Help menu of both editors: the keyboard shortcuts table read from the
// window's and the picker's actions, the save's short sentence with its
// whole report as the status bar's tooltip and in Last Save Report, and
// About with the version, the licence and the user's folders.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>

#include <gtest/gtest.h>

#include "blockworks/blockwindow.h"
#include "editor/helpmenu.h"
#include "editor/shortcutstable.h"
#include "editor/statustext.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/freespace.h"
#include "rom/userfolders.h"
#include "vanto/version.h"
#include "windowtest.h"

namespace {

using windowtest::Drive;

// The text of a Help window: the report or About.
QString TextOf(const QDialog* dialog) { return dialog->findChild<QLabel*>()->text(); }

template <typename Window>
class HelpMenuTest : public ::testing::Test {
 protected:
  HelpMenuTest() { dialogs.InstallIn(window); }
  QString Load() {
    const QString image = folder.Write("game.smc", testsupport::SampleImage());
    EXPECT_TRUE(window.loadRomFile(image));
    return image;
  }
  QTableWidget* OpenShortcuts() {
    Drive(window).action("shortcutsAction")->trigger();
    auto* dialog = windowtest::Find<editor::ShortcutsDialog>(window, "shortcutsDialog");
    EXPECT_TRUE(dialog->isVisible());
    return dialog->table;
  }

  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  Window window;
};

using Windows = ::testing::Types<mapworks::MapWindow, blockworks::BlockWindow>;
TYPED_TEST_SUITE(HelpMenuTest, Windows);

// Every action with a key, in the window or in the picker, has its row with
// all its keys, nothing else has one, and no key is bound twice (Qt would
// run neither action).
TYPED_TEST(HelpMenuTest, TheShortcutsTableHoldsEveryKeyOfTheWindowAndThePicker) {
  this->Load();
  QTableWidget* table = this->OpenShortcuts();
  QMap<QString, QString> keysOfCommand;
  for (int row = 0; row < table->rowCount(); ++row)
    keysOfCommand.insert(table->item(row, 1)->text(), table->item(row, 0)->text());
  EXPECT_EQ(keysOfCommand.size(), table->rowCount()) << "each command once";

  QMap<QString, QString> commandOfKey;
  int keyed = 0;
  for (const QWidget* owner : {static_cast<QWidget*>(&this->window), static_cast<QWidget*>(this->window.picker())}) {
    for (const QAction* action : owner->findChildren<QAction*>()) {
      if (action->shortcuts().isEmpty()) continue;
      ++keyed;
      const QString text = action->text().remove('&');
      const auto row = std::find_if(keysOfCommand.keyBegin(), keysOfCommand.keyEnd(),
                                    [&](const QString& command) { return command.endsWith(" > " + text); });
      ASSERT_NE(row, keysOfCommand.keyEnd()) << text.toStdString() << " is missing";
      QStringList keys;
      for (const QKeySequence& key : action->shortcuts()) {
        keys << key.toString(QKeySequence::NativeText);
        EXPECT_FALSE(commandOfKey.contains(keys.back()))
            << keys.back().toStdString() << " is bound to " << commandOfKey[keys.back()].toStdString() << " and "
            << text.toStdString();
        commandOfKey.insert(keys.back(), text);
      }
      EXPECT_EQ(keysOfCommand[*row], keys.join(", ")) << text.toStdString();
    }
  }
  EXPECT_EQ(table->rowCount(), keyed);
  EXPECT_EQ(keysOfCommand.value("Edit > Undo"), "Ctrl+Z");
  EXPECT_EQ(keysOfCommand.value("View > Zoom In"), "Ctrl+=, Ctrl++");
}

// A save says in a few words where the tables went and whether the image
// grew; the whole report is the tooltip while the sentence shows, and
// stays in Help > Last Save Report.
TYPED_TEST(HelpMenuTest, ASaveIsReportedShortInTheStatusBarAndInFullInTheHelpMenu) {
  QAction* reportAction = Drive(this->window).action("saveReportAction");
  EXPECT_FALSE(reportAction->isEnabled()) << "nothing saved yet";
  const QString image = this->Load();
  ASSERT_TRUE(this->window.save());
  const QString sentence = this->window.statusBar()->currentMessage();
  EXPECT_TRUE(sentence.startsWith("Saved to $")) << sentence.toStdString();
  EXPECT_LE(sentence.size(), 50) << sentence.toStdString();
  const QString report = this->window.statusBar()->toolTip();
  EXPECT_TRUE(report.startsWith("Saved " + QDir::toNativeSeparators(image) + "\n")) << report.toStdString();
  EXPECT_TRUE(report.contains("stream at $")) << report.toStdString();

  ASSERT_TRUE(reportAction->isEnabled());
  reportAction->trigger();
  auto* dialog = windowtest::Find<QDialog>(this->window, "saveReportDialog");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(TextOf(dialog), report);

  this->window.statusBar()->clearMessage();
  EXPECT_TRUE(this->window.statusBar()->toolTip().isEmpty()) << "the tooltip goes with its sentence";
  EXPECT_EQ(TextOf(dialog), report) << "the report stays";
}

TYPED_TEST(HelpMenuTest, AboutNamesTheVersionTheLicenceAndTheUsersFolders) {
  Drive(this->window).action("aboutAction")->trigger();
  const QString text = TextOf(windowtest::Find<QDialog>(this->window, "aboutDialog"));
  EXPECT_TRUE(text.contains(QString(" ") + vanto::kVersion + "\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("MIT licence")) << text.toStdString();
  for (const std::string& path : {rom::SettingsFile(), rom::BackupsFolder(), rom::RecoveryFolder()}) {
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(text.contains(QString::fromStdString(path))) << path;
  }
}

// The sentence stays short whatever the save did; the report has a line
// for each table, the sizes and the backup.
TEST(SaveText, TheSentenceIsShortAndTheReportWhole) {
  const rom::SaveReport kept{
      {{"the map's low-byte stream", 0x108000, 1234}, {"the map's high-byte stream", 0x1084D2, 56}},
      rom::kSize1M,
      rom::kSize1M};
  const rom::SaveReport grown{{{"the change table's low bytes", 0x208000, 3328}}, rom::kSize512K, rom::kSize1M};
  const rom::BackupOutcome made{"/b/game.smc.1", ""};
  const rom::BackupOutcome failed{"", "Cannot back up /i/game.smc: no room"};
  struct Case {
    const rom::SaveReport& report;
    const rom::BackupOutcome& backup;
    const char* sentence;
    const char* report_text;
  };
  const Case cases[] = {
      {kept,
       {},
       "Saved to $10:8000; size unchanged",
       "Saved /i/a.smc\nthe map's low-byte stream at $10:8000, 1234 bytes\nthe map's high-byte stream at $10:84D2, "
       "56 bytes\nThe image kept its size, 1 MiB"},
      {grown, made, "Saved to $20:8000; the image grew to 1 MiB",
       "Saved /i/a.smc\nthe change table's low bytes at $20:8000, 3328 bytes\nThe image grew from 512 KiB to 1 MiB "
       "to make room\nBacked up before the save as /b/game.smc.1"},
      {kept, failed, "Saved to $10:8000; size unchanged; no backup",
       "Saved /i/a.smc\nthe map's low-byte stream at $10:8000, 1234 bytes\nthe map's high-byte stream at $10:84D2, "
       "56 bytes\nThe image kept its size, 1 MiB\nNo backup was made: Cannot back up /i/game.smc: no room"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editor::SaveSentence(c.report, c.backup), c.sentence);
    EXPECT_EQ(editor::SaveReportText("/i/a.smc", c.report, c.backup), c.report_text);
  }
  EXPECT_EQ(editor::SaveSentence({{}, 600000, 600000}, {}), "Saved; size unchanged");
  EXPECT_TRUE(editor::SaveReportText("x", {{}, 600000, 600000}, {}).endsWith("kept its size, 600000 bytes"));
}

}  // namespace
