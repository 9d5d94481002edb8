#include "rom/outputfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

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
};

// The folder is resolved; the name is kept as given, so that a link there
// is replaced rather than followed.
Place PlaceOf(const std::string& path, const Refusal& refusal) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") refusal.Because("is a folder");
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  char* resolved = ::realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) refusal.BecauseOf(errno);
  Place place{resolved, name};
  std::free(resolved);
  return place;
}

}  // namespace

void WriteOutputFile(const std::string& path, ByteView bytes, bool replace) {
  const Refusal refusal("Cannot write", path);
  RefusingEveryFailure(refusal, "write it", [&] {
    const Place place = PlaceOf(path, refusal);
    const std::string target = (place.folder == "/" ? "" : place.folder) + "/" + place.name;
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) refusal.BecauseOf(errno);
    if (exists) {
      if (S_ISDIR(existing.st_mode)) refusal.Because("is a folder");
      if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) refusal.Because("exists and is not a regular file");
      if (!replace) refusal.Because("it exists already (add --overwrite to replace it)");
    }
    Replacement replacement(target, refusal, "the file is written there under another name first");
    replacement.GiveMode(exists && S_ISREG(existing.st_mode) ? existing.st_mode : 0666 & ~CurrentUmask());
    replacement.Write(bytes);
    replacement.CheckWritten(bytes);
    if (exists)
      replacement.PutInPlace();
    else
      replacement.PutInPlaceOfNothing();
  });
}

bool NamesTheFile(const std::string& name, const std::string& file) {
  struct stat named {};
  struct stat reached {};
  return ::lstat(name.c_str(), &named) == 0 && ::stat(file.c_str(), &reached) == 0 && named.st_dev == reached.st_dev &&
         named.st_ino == reached.st_ino;
}

}  // namespace rom
