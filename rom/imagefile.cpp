#include "rom/imagefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace rom {

namespace {

[[noreturn]] void ThrowCannotOpen(const std::string& path) {
  throw RomError("Cannot open file " + path);
}

[[noreturn]] void ThrowSystemError(const std::string& action, const std::string& path, int error) {
  throw RomError(action + " " + path + ": " + std::strerror(error));
}

// Owns a file descriptor for the length of one operation.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Closes now and reports the result: a failed close can mean lost data.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Opens an existing regular file; never creates one. O_NONBLOCK keeps a
// named pipe from blocking the open before it can be refused.
FileHandle OpenExisting(const std::string& path, int access, struct stat& status) {
  FileHandle file(::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    ThrowCannotOpen(path);
  }
  return file;
}

Bytes ReadAll(const FileHandle& file, const struct stat& status, const std::string& path) {
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t count = ::read(file.Get(), chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) ThrowSystemError("Cannot read file", path, errno);
    if (count == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
}

Bytes ReadExisting(const std::string& path, int access) {
  struct stat status {};
  const FileHandle file = OpenExisting(path, access, status);
  return ReadAll(file, status, path);
}

std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) ThrowCannotOpen(path);
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string FolderOf(const std::string& absolutePath) {
  const std::size_t slash = absolutePath.rfind('/');
  return slash == 0 ? std::string("/") : absolutePath.substr(0, slash);
}

std::string NameOf(const std::string& absolutePath) {
  return absolutePath.substr(absolutePath.rfind('/') + 1);
}

// The new contents of an image file until it is renamed over the old one;
// removed again on every path that does not get that far.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& target, const std::string& shownName)
      : path_(FolderOf(target) + "/." + NameOf(target) + ".XXXXXX"),
        shownName_(shownName),
        file_(::mkstemp(path_.data())) {
    if (file_.Get() < 0) Fail(errno);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!renamed_) ::unlink(path_.c_str());
  }

  void TakePermissionsOf(const struct stat& status) {
    // Only a privileged user can hand ownership on; otherwise the file
    // simply belongs to whoever saved it.
    [[maybe_unused]] const int owned = ::fchown(file_.Get(), status.st_uid, status.st_gid);
    if (::fchmod(file_.Get(), status.st_mode & 07777) != 0) Fail(errno);
  }

  void Write(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t count = ::write(file_.Get(), bytes.data() + done, bytes.size() - done);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) Fail(errno);
      if (count == 0) Fail(ENOSPC);
      done += static_cast<std::size_t>(count);
    }
  }

  void Commit(const std::string& target) {
    if (::fsync(file_.Get()) != 0) Fail(errno);
    if (!file_.Close()) Fail(errno);
    if (::rename(path_.c_str(), target.c_str()) != 0) Fail(errno);
    renamed_ = true;
  }

 private:
  [[noreturn]] void Fail(int error) const { ThrowSystemError("Cannot write file", shownName_, error); }

  std::string path_;
  std::string shownName_;
  FileHandle file_;
  bool renamed_ = false;
};

// Makes the rename itself durable. The file has been replaced by then, so
// a failure here is not reported as a failed save.
void SyncFolder(const std::string& folder) {
  FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.Get() >= 0) ::fsync(handle.Get());
}

}  // namespace

Bytes ReadImageFile(const std::string& path) { return ReadExisting(path, O_RDONLY); }

Bytes ReadImageFileForSaving(const std::string& path) { return ReadExisting(path, O_RDWR); }

void ReplaceImageFile(const std::string& path, const Bytes& image) {
  // Only a file that exists and may be written is replaced; the new file
  // is never what makes the save possible.
  struct stat status {};
  OpenExisting(path, O_RDWR, status);
  const std::string target = RealPath(path);
  TemporaryFile temporary(target, path);
  temporary.TakePermissionsOf(status);
  temporary.Write(image);
  temporary.Commit(target);
  SyncFolder(FolderOf(target));
}

}  // namespace rom
