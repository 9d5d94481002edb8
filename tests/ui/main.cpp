// Window tests need a QApplication; they run headless unless told otherwise,
// and never with the user's own settings: the editors' settings live in a
// folder of the test run and start empty in every test. Windows are kept on
// screen as in the programs.
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ui/screenroom.h"

#include <unistd.h>
#include <cstdlib>
#include <string>

namespace {

// Qt complains about, and would otherwise share, a missing runtime folder.
std::string MakePrivateRuntimeDir() {
  if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return {};
  std::string folder = "/tmp/vanto-ui-tests-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return {};  // mode 0700
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  return folder;
}

// Each test starts as a fresh installation would.
class FreshSettings : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    QSettings settings(QStringLiteral("vanto"), QStringLiteral("editors"));
    settings.clear();
    settings.sync();
  }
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
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    result = RUN_ALL_TESTS();
  }
  if (!runtimeDir.empty()) rmdir(runtimeDir.c_str());
  return result;
}
