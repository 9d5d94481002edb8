// Window tests need a QApplication; they run headless unless told otherwise.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Qt complains about, and would otherwise share, a missing runtime folder.
std::string MakePrivateRuntimeDir() {
  if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return {};
  std::string folder = "/tmp/vanto-ui-tests-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return {};  // mode 0700
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string runtimeDir = MakePrivateRuntimeDir();
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (!runtimeDir.empty()) rmdir(runtimeDir.c_str());
  return result;
}
