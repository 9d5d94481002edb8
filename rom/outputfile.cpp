#include "rom/outputfile.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "rom/paths.h"
#include "rom/replacement.h"
#include "rom/wording.h"

namespace rom {

namespace {

// The umask, read without changing it (which would race with other
// threads): the system tells it in the process's status.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

struct Place {
  std::string folder;  // resolved
  std::string name;
  std::string Path() const { return JoinPath(folder, name); }
};

// The folder is resolved; the name is kept as given, so that a link there
// is replaced rather than followed.
Place PlaceOf(const std::string& path, const Refusal& refusal) {
  const std::string name = NameOf(path);
  if (name.empty() || name == "." || name == "..") refusal.RefuseBecause("is a folder");
  const std::optional<std::string> folder = RealPath(FolderOf(path));
  if (!folder) refusal.RefuseBecauseOf(errno);
  return Place{*folder, name};
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

// A link that leads to a process's open file (/dev/stdout, /dev/fd/N):
// whatever that file is, the link is the system's, never to be replaced.
bool LeadsIntoProc(const std::string& link) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 && std::string(target, static_cast<std::size_t>(length)).rfind("/proc/", 0) == 0;
}

// A link may be replaced only where writing "to" it cannot have meant
// anything else: it leads to a regular file or nowhere.
void CheckLink(const std::string& path, const Refusal& refusal) {
  if (LeadsIntoProc(path)) {
    refusal.RefuseBecause(
        "it is a symbolic link to a process's open file (standard output, for one), not a regular file; "
        "only a regular file or a new name is written");
  }
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode)) return;
  refusal.RefuseBecause("it is a symbolic link to " + KindOf(target.st_mode) +
                        ", not a regular file; only a regular file or a new name is written");
}

// What stands under the name: nothing, or what is to be replaced, its
// own status (a link's own). Refuses everything else.
std::optional<struct stat> Check(const std::string& path, bool replace, const Refusal& refusal) {
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) != 0) {
    if (errno != ENOENT) refusal.RefuseBecauseOf(errno);
    return std::nullopt;
  }
  if (S_ISLNK(existing.st_mode)) CheckLink(path, refusal);
  if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
    refusal.RefuseBecause("it is " + KindOf(existing.st_mode) +
                          ", not a regular file; only a regular file or a new name is written");
  }
  if (!replace) refusal.RefuseBecause("it exists already (add --overwrite to replace it)");
  return existing;
}

}  // namespace

void CheckOutputName(const std::string& path, bool replace) {
  const Refusal refusal("Cannot write", path);
  Check(PlaceOf(path, refusal).Path(), replace, refusal);
}

void WriteOutputFile(const std::string& path, ByteView bytes, bool replace) {
  const Refusal refusal("Cannot write", path);
  RefusingEveryFailure(refusal, "write it", [&] {
    const std::string target = PlaceOf(path, refusal).Path();
    const std::optional<struct stat> existing = Check(target, replace, refusal);
    Replacement replacement(target, refusal, "the file is written there under another name first");
    replacement.GiveMode(existing && S_ISREG(existing->st_mode) ? existing->st_mode : 0666 & ~CurrentUmask());
    replacement.Write(bytes);
    replacement.CheckWritten(bytes);
    if (existing) {
      // What stands there may have changed while the file was written; a
      // rename must never replace what is not to be replaced.
      Check(target, replace, refusal);
      replacement.PutInPlace();
    } else {
      replacement.PutInPlaceOfNothing();
    }
  });
}

bool NamesTheFile(const std::string& name, const std::string& file) {
  struct stat named {};
  struct stat reached {};
  return ::lstat(name.c_str(), &named) == 0 && ::stat(file.c_str(), &reached) == 0 && named.st_dev == reached.st_dev &&
         named.st_ino == reached.st_ino;
}

}  // namespace rom
