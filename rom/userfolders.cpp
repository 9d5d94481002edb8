/*
 * Works out where the user's own files go and makes such folders on request. The three path
 * functions share one lookup, which tries a variable, then the home folder, and yields an empty
 * string when both fail. Asking for a path creates nothing.
 */
#include "rom/userfolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace rom {

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (IsAbsolute(home)) return home;
  // The strings of the entry live in this buffer, so the folder is returned as a copy.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      IsAbsolute(found->pw_dir)) {
    return found->pw_dir;
  }
  return {};
}

// "/" stays; "/home/me/" is "/home/me".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The root becomes empty because what follows starts with a slash: "/" gives "/.config", not
  // "//.config".
  return path == "/" ? std::string() : path;
}

// `variable`'s folder, or `fallback` below the home folder; then `rest`.
std::string BaseFolder(const char* variable, const char* fallback, const char* rest) {
  const char* value = std::getenv(variable);
  if (IsAbsolute(value)) return WithoutTrailingSlashes(value) + rest;
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return WithoutTrailingSlashes(home) + fallback + rest;
}

}  // namespace

std::string SettingsFile() { return BaseFolder("XDG_CONFIG_HOME", "/.config", "/vanto/editors.conf"); }

std::string BackupsFolder() { return BaseFolder("XDG_DATA_HOME", "/.local/share", "/vanto/backups"); }

std::string RecoveryFolder() { return BaseFolder("XDG_STATE_HOME", "/.local/state", "/vanto/recovery"); }

void MakePrivateFolders(const std::string& path, const Refusal& refusal) {
  if (path.empty() || path[0] != '/') refusal.RefuseBecause("the folder \"" + path + "\" is not an absolute path");
  // Makes each prefix from the top down: "/a/b" gives "/a", then "/a/b" when no slash is left.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    // Prefixes that end in a slash come from doubled slashes and are skipped.
    if (!folder.empty() && folder.back() != '/' && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      refusal.RefuseBecause("cannot make the folder " + folder + " (" + std::strerror(errno) + ")");
    }
    if (end == std::string::npos) break;
  }
  struct stat status {};
  // EEXIST is also what mkdir reports for a plain file, so the last name is checked here.
  if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) refusal.RefuseBecause(path + " is not a folder");
}

}  // namespace rom
