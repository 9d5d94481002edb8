#include "rom/outputfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "rom/replacement.h"
#include "rom/wording.h"

namespace rom {

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

std::string NotRegular(mode_t mode) {
  return "it is " + KindOf(mode) + ", not a regular file; only a regular file or a new name is written";
}

// What stands under the name: nothing, or its own status (a link's own).
std::optional<struct stat> Standing(const std::string& path, const Refusal& refusal) {
  struct stat own {};
  if (::lstat(path.c_str(), &own) == 0) return own;
  if (errno != ENOENT) refusal.BecauseOf(errno);
  return std::nullopt;
}

std::string LinkRefused(const std::string& path) {
  struct stat target {};
  const std::string link = ::stat(path.c_str(), &target) != 0 ? "a symbolic link that leads nowhere"
                           : S_ISREG(target.st_mode)          ? "a symbolic link to a regular file"
                                                              : "a symbolic link to " + KindOf(target.st_mode);
  return "it is " + link +
         "; a link is neither written through nor replaced, so give the name of a regular file or a "
         "new name";
}

// The status of the regular file to replace, or nothing when the name is
// free or a link to replace; refuses everything else.
std::optional<struct stat> Check(const std::string& path, LinkAtName links, const Refusal& refusal) {
  const std::optional<struct stat> own = Standing(path, refusal);
  if (!own || S_ISREG(own->st_mode)) return own;
  if (!S_ISLNK(own->st_mode)) refusal.Because(NotRegular(own->st_mode));
  if (links == LinkAtName::Refused) refusal.Because(LinkRefused(path));
  return std::nullopt;
}

}  // namespace

void CheckOutputName(const std::string& path, LinkAtName links) { Check(path, links, Refusal("Cannot write", path)); }

void WriteOutputFile(const std::string& path, ByteView bytes, LinkAtName links) {
  const Refusal refusal("Cannot write", path);
  RefusingEveryFailure(refusal, "write it", [&] {
    const std::optional<struct stat> old = Check(path, links, refusal);
    Replacement replacement(path, refusal, Replacement::Purpose::WrittenFile);
    if (old) replacement.SetMode(old->st_mode);
    replacement.Write(bytes);
    replacement.CheckWritten(bytes);
    // What stands under the name may have changed while the file was
    // written; a rename must never replace what is not to be replaced.
    Check(path, links, refusal);
    replacement.PutInPlace();
  });
}

bool NameIsTaken(const std::string& path) {
  struct stat own {};
  return ::lstat(path.c_str(), &own) == 0;
}

}  // namespace rom
