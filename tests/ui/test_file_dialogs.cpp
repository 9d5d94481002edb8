// The real file dialogs open in the folder of the image last loaded, not in
// the working directory, and File > Export Image suggests a name beside it.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "mapworks/mapwindow.h"
#include "ui/romdialogs.h"
#include "windowtest.h"

namespace {

struct SeenDialog {
  QString folder;
  QStringList selected;
};

// Answers the modal dialogs as they open: a file dialog is looked at and
// cancelled, any other dialog accepted.
class DialogWatcher {
 public:
  DialogWatcher() { schedule(); }
  std::vector<SeenDialog> seen;

 private:
  void schedule() {
    QTimer::singleShot(20, &context_, [this] {
      if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        seen.push_back({files->directory().absolutePath(), files->selectedFiles()});
        files->reject();
      } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->accept();
      }
      schedule();
    });
  }
  QObject context_;  // no answer after the watcher is gone
};

class FileDialogs : public ::testing::Test {
 protected:
  FileDialogs() {
    window.dialogs = ui::DefaultRomDialogs();
    QDir().mkpath(folder.Path("images"));
    image = folder.Write("images/game.smc", testsupport::SampleImage());
  }
  windowtest::ImageFolder folder;
  QString image;
  mapworks::MapWindow window;
};

TEST_F(FileDialogs, SaveRomAndExportStartBesideTheLoadedImage) {
  ASSERT_TRUE(window.loadRomFile(image));
  ASSERT_NE(QDir::currentPath(), QFileInfo(image).absolutePath());
  DialogWatcher watcher;
  EXPECT_FALSE(window.saveRomAs());
  EXPECT_FALSE(window.exportImage());
  ASSERT_EQ(watcher.seen.size(), 2u);
  const QString images = QFileInfo(image).absolutePath();
  EXPECT_EQ(watcher.seen[0].folder, images);
  EXPECT_EQ(watcher.seen[0].selected, QStringList{image});
  EXPECT_EQ(watcher.seen[1].folder, images);
  EXPECT_EQ(watcher.seen[1].selected, QStringList{QDir(images).filePath("game-map.png")});
}

// Before any load, Load Rom opens where the most recent image is.
TEST_F(FileDialogs, LoadRomStartsAtTheMostRecentImage) {
  ASSERT_TRUE(window.loadRomFile(image));
  mapworks::MapWindow next;
  DialogWatcher watcher;
  EXPECT_FALSE(next.loadRomFile(QString()));
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].folder, QFileInfo(image).absolutePath());
}

}  // namespace
