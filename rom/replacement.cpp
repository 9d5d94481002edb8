#include "rom/replacement.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "rom/fnvhash.h"
#include "rom/paths.h"

namespace rom {

namespace {

constexpr std::size_t kDefaultNameMax = 255;
constexpr std::size_t kCheckChunk = 256 * 1024;

std::size_t NameMaxOf(const FileHandle& folder) {
  const long most = ::fpathconf(folder.Get(), _PC_NAME_MAX);
  return most > 0 ? static_cast<std::size_t>(most) : kDefaultNameMax;
}

// The name the system's user or group database gives an id, else "<kind> <id>".
template <typename Id, typename Entry>
std::string NameInDatabase(Id id, int (*lookUp)(Id, Entry*, char*, std::size_t, Entry**), char* Entry::*name,
                           const char* kind) {
  char buffer[1024];
  Entry entry{};
  Entry* found = nullptr;
  if (lookUp(id, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) return found->*name;
  return std::string(kind) + " " + std::to_string(id);
}

std::string UserName(uid_t uid) { return NameInDatabase(uid, ::getpwuid_r, &passwd::pw_name, "user"); }
std::string GroupName(gid_t gid) { return NameInDatabase(gid, ::getgrgid_r, &group::gr_name, "group"); }

// The names of a file's extended attributes; none where the file system
// keeps none.
std::vector<std::string> AttributeNames(int fd) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0) return {};
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return {};
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      names.emplace_back(list.c_str() + at);
      at += names.back().size() + 1;
    }
    return names;
  }
}

std::optional<std::string> AttributeValue(int fd, const std::string& name) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

// Security labels are the system's to give; a new file may carry one the
// old did not, and removing it is neither possible nor wanted.
bool IsSecurityLabel(const std::string& name) { return name.rfind("security.", 0) == 0; }

}  // namespace

// Linking by the descriptor itself needs a privilege most users lack; the
// descriptor's entry in /proc names the same file for everyone.
int LinkOpenFile(int fd, int folder, const std::string& name) {
  if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  const std::string open = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, open.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

std::string TemporaryNameFor(const std::string& imageName, std::size_t nameMax) {
  char tail[32];
  std::snprintf(tail, sizeof tail, ".%08x.saving", Fnv1a32(imageName));
  const std::size_t fixed = 1 + std::strlen(tail);
  const std::size_t kept = nameMax > fixed ? std::min(imageName.size(), nameMax - fixed) : 0;
  return "." + imageName.substr(0, kept) + tail;
}

Replacement::Replacement(const std::string& target, const Refusal& refusal, const std::string& whyWrittenThere)
    : refusal_(refusal), folderPath_(FolderOf(target)), name_(NameOf(target)) {
  folder_ = FileHandle(::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_.IsOpen()) refusal_.RefuseBecauseOf(errno);
  temporaryName_ = TemporaryNameFor(name_, NameMaxOf(folder_));
  // Left by a save that was killed: this save holds the image's lock, so
  // no other save can be using it.
  ::unlinkat(folder_.Get(), temporaryName_.c_str(), 0);
  file_ = FileHandle(::openat(folder_.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!file_.IsOpen() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) CreateNamed();
  if (!file_.IsOpen()) {
    if (errno == EACCES || errno == EPERM) {
      refusal_.RefuseBecause("the folder " + folderPath_ + " is read-only for you, and " + whyWrittenThere);
    }
    refusal_.RefuseBecauseOf(errno);
  }
}

Replacement::~Replacement() {
  if (named_ && !placed_) ::unlinkat(folder_.Get(), temporaryName_.c_str(), 0);
}

// Where a file without a name cannot be made, the new file is named at
// once; a killed save then leaves it behind until the next save of the
// image removes it.
void Replacement::CreateNamed() {
  file_ = FileHandle(
      ::openat(folder_.Get(), temporaryName_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600));
  named_ = file_.IsOpen();
}

void Replacement::KeepAttributesOf(int oldFile, const struct stat& old) const {
  KeepOwnerAndGroup(old);
  KeepExtendedAttributes(oldFile);
  // Last: changing the owner may clear the set-id bits, and an ACL sets
  // the group bits.
  if (::fchmod(file_.Get(), old.st_mode & 07777) != 0) refusal_.RefuseBecauseOf(errno);
}

void Replacement::GiveMode(mode_t mode) const {
  if (::fchmod(file_.Get(), mode & 07777) != 0) refusal_.RefuseBecauseOf(errno);
}

// Changed only where the new file differs: a file system may refuse every
// change of owner, even to the same one.
void Replacement::KeepOwnerAndGroup(const struct stat& old) const {
  struct stat fresh {};
  if (::fstat(file_.Get(), &fresh) != 0) refusal_.RefuseBecauseOf(errno);
  if (fresh.st_uid == old.st_uid && fresh.st_gid == old.st_gid) return;
  if (::fchown(file_.Get(), old.st_uid, old.st_gid) == 0) return;
  if (errno != EPERM) {
    refusal_.RefuseBecause("its owner and group cannot be given to a saved image (" +
                           std::string(std::strerror(errno)) + ")");
  }
  if (fresh.st_uid != old.st_uid) {
    refusal_.RefuseBecause("it belongs to " + UserName(old.st_uid) +
                           ", and a saved image would belong to you; only its owner can save it");
  }
  refusal_.RefuseBecause("its group is " + GroupName(old.st_gid) +
                         ", which you are not a member of, so a saved image could not keep that group");
}

// Copies every attribute the old file has, and removes those the new one
// was given by its folder (a default ACL) that the old one did not have.
void Replacement::KeepExtendedAttributes(int oldFile) const {
  const std::vector<std::string> names = AttributeNames(oldFile);
  for (const std::string& name : names) {
    const std::optional<std::string> value = AttributeValue(oldFile, name);
    if (!value || AttributeValue(file_.Get(), name) == value) continue;
    if (::fsetxattr(file_.Get(), name.c_str(), value->data(), value->size(), 0) != 0) {
      refusal_.RefuseBecause("its extended attribute " + name + " cannot be given to a saved image (" +
                             std::strerror(errno) + ")");
    }
  }
  for (const std::string& name : AttributeNames(file_.Get())) {
    if (std::find(names.begin(), names.end(), name) != names.end() || IsSecurityLabel(name)) continue;
    if (::fremovexattr(file_.Get(), name.c_str()) != 0) refusal_.RefuseBecauseOf(errno);
  }
}

void Replacement::Write(ByteView bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(file_.Get(), bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) refusal_.RefuseBecauseOf(errno);
    if (count == 0) refusal_.RefuseBecauseOf(ENOSPC);
    done += static_cast<std::size_t>(count);
  }
}

// The read-back compares the file system's copy, as it would after the
// sync too; the disk is set to work first, so that it writes while the
// bytes are compared, and the sync then waits only for what is left.
void Replacement::CheckWritten(ByteView bytes) const {
  ::sync_file_range(file_.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  CompareWithFile(bytes);
  if (::fsync(file_.Get()) != 0) refusal_.RefuseBecauseOf(errno);
}

void Replacement::CompareWithFile(ByteView bytes) const {
  struct stat written {};
  if (::fstat(file_.Get(), &written) != 0) refusal_.RefuseBecauseOf(errno);
  const std::string mismatch =
      "the saved image read back differently from what was written; the file was left as it was";
  if (written.st_size != static_cast<off_t>(bytes.size())) refusal_.RefuseBecause(mismatch);
  std::vector<std::uint8_t> chunk(std::min(kCheckChunk, bytes.size()));
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t count =
        ::pread(file_.Get(), chunk.data(), std::min(chunk.size(), bytes.size() - at), static_cast<off_t>(at));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) refusal_.RefuseBecauseOf(errno);
    if (count == 0 || std::memcmp(chunk.data(), bytes.data() + at, static_cast<std::size_t>(count)) != 0) {
      refusal_.RefuseBecause(mismatch);
    }
    at += static_cast<std::size_t>(count);
  }
}

// A file without a name gets one only now, for the instant before the
// rename.
void Replacement::GiveName() {
  if (named_) return;
  if (const int error = LinkOpenFile(file_.Get(), folder_.Get(), temporaryName_)) refusal_.RefuseBecauseOf(error);
  named_ = true;
}

void Replacement::PutInPlace(NameSync sync) { Rename(0, sync); }

void Replacement::PutInPlaceOfNothing(NameSync sync) { Rename(RENAME_NOREPLACE, sync); }

void Replacement::Rename(unsigned flags, NameSync sync) {
  GiveName();
  if (!file_.Close()) refusal_.RefuseBecauseOf(errno);
  if (::renameat2(folder_.Get(), temporaryName_.c_str(), folder_.Get(), name_.c_str(), flags) != 0) {
    if (errno == EEXIST)
      refusal_.RefuseBecause("another program made a file of that name meanwhile; it was left as it was");
    refusal_.RefuseBecauseOf(errno);
  }
  placed_ = true;
  // Makes the rename itself durable. The file has been replaced by then,
  // so a failure here is not reported as a failed save.
  if (sync == NameSync::Now) ::fsync(folder_.Get());
}

}  // namespace rom
