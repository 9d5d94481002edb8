// Window tests need a QApplication; they run headless unless told otherwise,
// and never with the user's own settings: the editors' settings live in a
// folder of the test run and start empty in every test. Windows are kept on
// screen as in the programs.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ui/screenroom.h"

#include <unistd.h>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// Qt complains about, and would otherwise share, a missing runtime folder.
std::string MakePrivateRuntimeDir() {
  if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return {};
  std::string folder = "/tmp/vanto-ui-tests-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return {};  // mode 0700
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  return folder;
}

// Each test starts as a fresh installation would: no settings, no
// backups, no recovery files.
class FreshSettings : public ::testing::EmptyTestEventListener {
 public:
  explicit FreshSettings(QString userFiles) : userFiles_(std::move(userFiles)) {}

 private:
  void OnTestStart(const ::testing::TestInfo&) override {
    QSettings settings(QStringLiteral("vanto"), QStringLiteral("editors"));
    settings.clear();
    settings.sync();
    QDir(userFiles_).removeRecursively();
    QDir().mkpath(userFiles_);
  }

  QString userFiles_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string runtimeDir = MakePrivateRuntimeDir();
  int result = 0;
  {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ui::KeepWindowsOnScreen();
    const QTemporaryDir settingsDir;
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(QSettings::NativeFormat, scope, settingsDir.path());
    // Backups and recovery files, by the variables the data layer reads.
    const QString userFiles = settingsDir.filePath(QStringLiteral("user-files"));
    setenv("XDG_DATA_HOME", QFile::encodeName(userFiles + QStringLiteral("/data")).constData(), 1);
    setenv("XDG_STATE_HOME", QFile::encodeName(userFiles + QStringLiteral("/state")).constData(), 1);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings(userFiles));
    result = RUN_ALL_TESTS();
  }
  if (!runtimeDir.empty()) rmdir(runtimeDir.c_str());
  return result;
}
