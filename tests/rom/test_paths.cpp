// Paths taken apart, joined and resolved as the save, the backups and the
// files the command line writes take them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "rom/paths.h"
#include "romtest.h"

namespace {

// The cases without a folder part matter most: a bare name and an empty path both give ".", while
// a file directly under the root keeps "/" and does not end up with an empty folder.
TEST(Paths, FolderAndNameOfEachKindOfPath) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"game.smc", ".", "game.smc"},
      {"/game.smc", "/", "game.smc"},
      {"/a/b/game.smc", "/a/b", "game.smc"},
      {"a/", "a", ""},
      {"", ".", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rom::FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(rom::NameOf(c.path), c.name) << c.path;
  }
}

TEST(Paths, JoinPutsOneSlashBetween) {
  EXPECT_EQ(rom::JoinPath("/", "game.smc"), "/game.smc");
  EXPECT_EQ(rom::JoinPath("/a", "game.smc"), "/a/game.smc");
  // A folder that already ends in a slash gets no second one. An empty folder adds none either,
  // since "/map.tmx" would turn a relative name into one at the root.
  EXPECT_EQ(rom::JoinPath("a/", "map.tmx"), "a/map.tmx");
  EXPECT_EQ(rom::JoinPath("", "map.tmx"), "map.tmx");
}

TEST(Paths, RealPathFollowsLinksOrSaysWhyNot) {
  testsupport::ScratchFolder folder;
  // The scratch folder may itself be reached through a link, so the expected path starts from its
  // resolved form.
  const std::string real = std::filesystem::canonical(folder.Root()).string();
  testsupport::WriteFile(folder.Path("game.smc"), {1});
  std::filesystem::create_symlink("game.smc", folder.Path("link.smc"));
  EXPECT_EQ(rom::RealPath(folder.Path("link.smc")), real + "/game.smc");
  // Cancelling "x/.." as text would give an existing file, but the lookup has to pass through x.
  EXPECT_EQ(rom::RealPath(folder.Root() + "/./x/../game.smc"), std::nullopt) << "x does not exist";
  // Cleared because the failed lookup above may have left ENOENT behind.
  errno = 0;
  EXPECT_EQ(rom::RealPath(folder.Path("missing.smc")), std::nullopt);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
