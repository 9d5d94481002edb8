// Where the user's files live: the XDG variables when they name absolute
// folders, the defaults below the home folder otherwise.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rom/userfolders.h"
#include "romtest.h"

namespace {

using romtest::EnvironmentVariable;

struct FolderCase {
  const char* what;
  // nullopt stands for a variable that is not set, which is distinct from one set to an empty
  // string.
  std::optional<std::string> home;
  std::optional<std::string> config;  // XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME alike
  std::string settings;
  std::string backups;
  std::string recovery;
};

TEST(UserFolders, FollowTheVariablesOrTheirDefaults) {
  const FolderCase cases[] = {
      {"defaults below the home folder", "/home/ann", std::nullopt, "/home/ann/.config/vanto/editors.conf",
       "/home/ann/.local/share/vanto/backups", "/home/ann/.local/state/vanto/recovery"},
      {"absolute variables", "/home/ann", "/srv/x", "/srv/x/vanto/editors.conf", "/srv/x/vanto/backups",
       "/srv/x/vanto/recovery"},
      {"trailing slashes dropped", "/home/ann/", "/srv/x//", "/srv/x/vanto/editors.conf", "/srv/x/vanto/backups",
       "/srv/x/vanto/recovery"},
      {"empty variables count as unset", "/home/ann", "", "/home/ann/.config/vanto/editors.conf",
       "/home/ann/.local/share/vanto/backups", "/home/ann/.local/state/vanto/recovery"},
      {"relative variables count as unset", "/home/ann", "rel/x", "/home/ann/.config/vanto/editors.conf",
       "/home/ann/.local/share/vanto/backups", "/home/ann/.local/state/vanto/recovery"},
      {"home at the root", "/", std::nullopt, "/.config/vanto/editors.conf", "/.local/share/vanto/backups",
       "/.local/state/vanto/recovery"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The four objects have names so that they last until the end of the iteration, past the three
    // calls below; unnamed temporaries would be destroyed at once.
    const EnvironmentVariable home("HOME", c.home);
    const EnvironmentVariable config("XDG_CONFIG_HOME", c.config);
    const EnvironmentVariable data("XDG_DATA_HOME", c.config);
    const EnvironmentVariable state("XDG_STATE_HOME", c.config);
    // These calls take no arguments, so the environment alone decides the result. With /srv/x in
    // all three variables the folders share one parent, while the defaults part into .config,
    // .local/share and .local/state.
    EXPECT_EQ(rom::SettingsFile(), c.settings);
    EXPECT_EQ(rom::BackupsFolder(), c.backups);
    EXPECT_EQ(rom::RecoveryFolder(), c.recovery);
  }
}

// Without $HOME the password database still knows the user's home.
TEST(UserFolders, FindTheHomeFolderWithoutHome) {
  const EnvironmentVariable home("HOME", std::nullopt);
  // XDG_DATA_HOME must be unset too, or an absolute value from the surrounding environment would
  // be used and the home folder never looked up.
  const EnvironmentVariable data("XDG_DATA_HOME", std::nullopt);
  const std::string backups = rom::BackupsFolder();
  // This has to stop the test, since front() on an empty string is undefined.
  ASSERT_FALSE(backups.empty());
  EXPECT_EQ(backups.front(), '/');
  // The home folder differs between machines, so only the leading slash and the fixed ending can
  // be compared.
  EXPECT_EQ(backups.substr(backups.size() - std::string("/.local/share/vanto/backups").size()),
            "/.local/share/vanto/backups");
}

}  // namespace
