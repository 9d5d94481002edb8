#include "rom/recoveryslot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "rom/fnvhash.h"
#include "rom/replacement.h"
#include "rom/userfolders.h"
#include "rom/wording.h"

namespace rom {

namespace {

constexpr int kMostSlots = 1000;
constexpr const char* kSuffix = ".recovery";
// Larger than any editor's recovery file: a file that is, is no recovery.
constexpr std::size_t kLargestFile = 4 << 20;

// "<program>-<hash>-": every slot of this program and image starts so.
std::string SlotPrefix(const std::string& program, const std::string& image) {
  char hash[24];
  std::snprintf(hash, sizeof hash, "-%016llx-", static_cast<unsigned long long>(Fnv1a64(image)));
  return program + hash;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The lock of a slot, unless a running editor holds it. A lock file
// removed by its holder between the open and the lock is opened again.
std::optional<FileHandle> TryLock(const std::string& lockPath) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    FileHandle lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.IsOpen()) return std::nullopt;
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
      // Where the file system has no locks, a slot is told free by its
      // file alone.
      if (errno == ENOLCK || errno == EOPNOTSUPP) return lock;
      return std::nullopt;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(lock.Get(), &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 && SameFile(held, named)) return lock;
  }
  return std::nullopt;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

std::optional<Bytes> ReadSmallFile(const std::string& path) {
  const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat status {};
  if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) > kLargestFile) {
    return std::nullopt;
  }
  Bytes bytes(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::nullopt;
    done += static_cast<std::size_t>(count);
  }
  return bytes;
}

// The slot numbers of the files in `folder` named with `prefix`.
std::vector<int> SlotsWithFiles(const std::string& folder, const std::string& prefix) {
  std::vector<int> slots;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return slots;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + std::char_traits<char>::length(kSuffix)) continue;
    int slot = -1;
    int length = 0;
    if (std::sscanf(name.c_str() + prefix.size(), "%d%n", &slot, &length) == 1 && slot >= 0 &&
        name.substr(prefix.size() + static_cast<std::size_t>(length)) == kSuffix) {
      slots.push_back(slot);
    }
  }
  ::closedir(listing);
  return slots;
}

}  // namespace

RecoverySlot::RecoverySlot(std::string path, std::string lockPath, FileHandle lock)
    : path_(std::move(path)), lockPath_(std::move(lockPath)), lock_(std::move(lock)) {}

RecoverySlot RecoverySlot::TakeFree(const std::string& folder, const std::string& program, const std::string& image) {
  const Refusal refusal("Cannot keep unsaved edits for recovery in", folder.empty() ? "a recovery folder" : folder);
  if (folder.empty()) refusal.RefuseBecause("no folder for recovery files is known: HOME is not set");
  MakePrivateFolders(folder, refusal);
  const std::string base = folder + "/" + SlotPrefix(program, image);
  for (int slot = 0; slot < kMostSlots; ++slot) {
    const std::string path = base + std::to_string(slot) + kSuffix;
    const std::string lockPath = base + std::to_string(slot) + ".lock";
    std::optional<FileHandle> lock = TryLock(lockPath);
    if (lock && !Exists(path)) return RecoverySlot(path, lockPath, std::move(*lock));
  }
  refusal.RefuseBecause("every place for them in " + folder + " is taken");
}

void RecoverySlot::Write(const Recovery& recovery) const {
  const Refusal refusal("Cannot keep unsaved edits for recovery in", path_);
  const Bytes bytes = EncodeRecovery(recovery);
  Replacement file(path_, refusal, "recovery files are written there");
  file.Write(bytes);
  file.CheckWritten(bytes);
  file.PutInPlace(Replacement::NameSync::WithNextCommit);
}

void RecoverySlot::Remove() {
  ::unlink(path_.c_str());
  // Still held: an editor that opened the lock file meanwhile finds it
  // gone once it holds it, and opens the slot anew.
  ::unlink(lockPath_.c_str());
  lock_ = FileHandle();
}

std::vector<LeftRecovery> TakeLeftRecoveries(const std::string& folder, const std::string& program,
                                             const std::string& image) {
  const std::string prefix = SlotPrefix(program, image);
  std::vector<LeftRecovery> left;
  for (const int slot : SlotsWithFiles(folder, prefix)) {
    const std::string base = folder + "/" + prefix + std::to_string(slot);
    std::optional<FileHandle> lock = TryLock(base + ".lock");
    if (!lock) continue;
    const std::optional<Bytes> bytes = ReadSmallFile(base + kSuffix);
    if (!bytes) continue;
    try {
      Recovery recovery = DecodeRecovery(*bytes);
      if (recovery.program != program || recovery.image != image) continue;
      left.push_back({RecoverySlot(base + kSuffix, base + ".lock", std::move(*lock)), std::move(recovery)});
    } catch (const RomError&) {
      // Damaged: left for the user to look at.
    }
  }
  std::sort(left.begin(), left.end(),
            [](const LeftRecovery& a, const LeftRecovery& b) { return a.recovery.writtenAt > b.recovery.writtenAt; });
  return left;
}

}  // namespace rom
