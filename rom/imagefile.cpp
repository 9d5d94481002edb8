#include "rom/imagefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "rom/address.h"
#include "rom/freespace.h"
#include "rom/paths.h"
#include "rom/replacement.h"

namespace rom {

namespace {

using namespace std::chrono_literals;

// How long a save waits for another save of the same file to finish.
constexpr auto kLockWait = 10s;
constexpr auto kLockPoll = 10ms;
// How often a save starts over when the file it locked was replaced
// meanwhile by another save.
constexpr int kLockAttempts = 20;

// The most a file may hold, and how a refusal words it.
struct SizeLimit {
  std::int64_t most = kLargestImage;
  std::string what = "the largest image the game can address";
};

std::string TooLarge(std::int64_t fileSize, const SizeLimit& limit) {
  return "the file is " + ByteCount(fileSize) + ", larger than " + limit.what + " (" + ByteCount(limit.most) + ")";
}

std::string GrowsTooLarge(const SizeLimit& limit) {
  return "the file holds more than " + limit.what + " (" + ByteCount(limit.most) + ")";
}

// Opens an existing regular file; never creates one. O_NONBLOCK keeps a
// named pipe from blocking the open before it can be refused.
FileHandle OpenExisting(const std::string& path, int access, const Refusal& refusal, struct stat& status,
                        const SizeLimit& limit = {}) {
  FileHandle file(::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.IsOpen()) {
    if (errno == EISDIR) refusal.RefuseBecause("is a folder");
    refusal.RefuseBecauseOf(errno);
  }
  if (::fstat(file.Get(), &status) != 0) refusal.RefuseBecauseOf(errno);
  if (S_ISDIR(status.st_mode)) refusal.RefuseBecause("is a folder");
  if (!S_ISREG(status.st_mode)) refusal.RefuseBecause("is not a regular file");
  if (status.st_size > limit.most) refusal.RefuseBecause(TooLarge(status.st_size, limit));
  return file;
}

// Room for the image and for its growth by one step, so that growing it
// never moves it.
std::size_t CapacityFor(std::int64_t imageSize) {
  return static_cast<std::size_t>(std::max<std::int64_t>(imageSize <= kSize2M ? kSize3M : imageSize, 0));
}

// Reads the file to its end into `bytes` from `front` on. The size the
// file claimed is only a hint: it is read to its end, but never much
// beyond the limit. Reads ask for whole pages, as some files of the system
// require.
void ReadToEnd(const FileHandle& file, std::int64_t claimedSize, std::size_t front, Bytes& bytes,
               const Refusal& refusal, const SizeLimit& limit) {
  constexpr std::size_t kRoom = 4096;
  const std::size_t most = front + static_cast<std::size_t>(limit.most) + kRoom;
  // Room beyond the claimed size, for the read that finds the end.
  bytes.resize(std::min(most, front + static_cast<std::size_t>(claimedSize) + kRoom));
  std::size_t got = front;
  for (;;) {
    if (got == bytes.size()) {
      if (got == most) break;
      bytes.resize(std::min(most, std::max(2 * got, got + 65536)));
    }
    const ssize_t count = ::read(file.Get(), bytes.data() + got, bytes.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) refusal.RefuseBecauseOf(errno);
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  if (got - front > static_cast<std::size_t>(limit.most)) refusal.RefuseBecause(GrowsTooLarge(limit));
  bytes.resize(got);
}

struct ReadResult {
  Bytes image;
  bool hasHeader = true;
};

// Reads the file straight into the image, behind 512 zero bytes when its
// size says it has no header.
ReadResult ReadImage(const FileHandle& file, std::int64_t claimedSize, const Refusal& refusal) {
  const std::size_t front = HasCopierHeader(claimedSize) ? 0 : kHeaderSize;
  Bytes image;
  image.reserve(CapacityFor(static_cast<std::int64_t>(front) + claimedSize) + 4096);
  ReadToEnd(file, claimedSize, front, image, refusal, {});
  const std::size_t got = image.size();
  const bool hasHeader = HasCopierHeader(static_cast<std::int64_t>(got - front));
  // A file whose size changed while it was read: its kind follows what
  // was read.
  if (front == 0 && !hasHeader) image.insert(image.begin(), kHeaderSize, 0);
  if (front != 0 && hasHeader) image.erase(image.begin(), image.begin() + kHeaderSize);
  return {std::move(image), hasHeader};
}

// Waits until no other save of these editors holds the file.
void WaitForLock(const FileHandle& file, const Refusal& refusal, const LockWait& whileLocked) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  while (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // A file system without locks: saving goes on as it always could.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return;
    if (errno != EWOULDBLOCK) refusal.RefuseBecauseOf(errno);
    if (whileLocked) {
      if (!whileLocked()) throw SaveCancelled(refusal.Message("cancelled while another save of it went on"));
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      refusal.RefuseBecause("another save of this file has not finished after 10 seconds; try again");
    }
    std::this_thread::sleep_for(kLockPoll);
  }
}

std::string RealPathOrRefuse(const std::string& path, const Refusal& refusal) {
  std::optional<std::string> resolved = RealPath(path);
  if (!resolved) refusal.RefuseBecauseOf(errno);
  return *resolved;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool HasCopierHeader(std::int64_t fileSize) { return fileSize % kBankSize != 0; }

void ImageOfFileBytes(ByteView fileBytes, Bytes& image) {
  const std::size_t front = HasCopierHeader(static_cast<std::int64_t>(fileBytes.size())) ? 0 : kHeaderSize;
  image.assign(front, 0);
  image.insert(image.end(), fileBytes.begin(), fileBytes.end());
}

ByteView FileBytesOf(ByteView image, bool fileHasHeader) {
  return fileHasHeader ? image : image.subspan(std::min<std::size_t>(kHeaderSize, image.size()));
}

Bytes ReadImageFile(const std::string& path) {
  const Refusal refusal("Cannot open", path);
  struct stat status {};
  const FileHandle file = OpenExisting(path, O_RDONLY, refusal, status);
  return ReadImage(file, status.st_size, refusal).image;
}

Bytes ReadFileBytes(const std::string& path, std::int64_t most, const std::string& largestWhat) {
  const Refusal refusal("Cannot open", path);
  const SizeLimit limit{most, largestWhat};
  struct stat status {};
  const FileHandle file = OpenExisting(path, O_RDONLY, refusal, status, limit);
  Bytes bytes;
  ReadToEnd(file, status.st_size, 0, bytes, refusal, limit);
  return bytes;
}

ImageFileForLoading::ImageFileForLoading(const std::string& path) {
  const Refusal refusal("Cannot open", path);
  struct stat status {};
  file_ = OpenExisting(path, O_RDONLY, refusal, status);
  front_ = HasCopierHeader(status.st_size) ? 0 : kHeaderSize;
  size_ = front_ + static_cast<std::size_t>(status.st_size);
  // Left as it comes: a load reads only bytes it read from the file, and
  // the pages of a large block it never reads into stay untouched, never
  // resident. Only a header put in front is written.
  image_.reset(new std::uint8_t[std::max<std::size_t>(size_, 1)]);
  std::fill_n(image_.get(), front_, 0);
  pageRead_.assign((size_ + kPageSize - 1) / kPageSize, false);
}

bool ImageFileForLoading::Read(std::int64_t offset, std::int64_t length) {
  if (offset < 0 || length <= 0 || static_cast<std::uint64_t>(offset) >= size_) return true;
  const std::size_t end = std::min(size_, static_cast<std::size_t>(offset) + static_cast<std::size_t>(length));
  std::size_t page = static_cast<std::size_t>(offset) / kPageSize;
  const std::size_t endPage = (end + kPageSize - 1) / kPageSize;
  while (page < endPage) {
    if (pageRead_[page]) {
      ++page;
      continue;
    }
    // One read for each run of pages not read yet.
    std::size_t runEnd = page;
    while (runEnd < endPage && !pageRead_[runEnd]) ++runEnd;
    if (!ReadRun(page * kPageSize, std::min(size_, runEnd * kPageSize))) return false;
    std::fill(pageRead_.begin() + static_cast<std::ptrdiff_t>(page),
              pageRead_.begin() + static_cast<std::ptrdiff_t>(runEnd), true);
    page = runEnd;
  }
  return true;
}

// Reads image bytes [begin, end): the header put in front of a file
// without one is zero already.
bool ImageFileForLoading::ReadRun(std::size_t begin, std::size_t end) {
  begin = std::max(begin, front_);
  while (begin < end) {
    const ssize_t count = ::pread(file_.Get(), image_.get() + begin, end - begin, static_cast<off_t>(begin - front_));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    begin += static_cast<std::size_t>(count);
  }
  return true;
}

ImageFileForSaving::ImageFileForSaving(const std::string& path, const LockWait& whileLocked)
    : refusal_("Cannot save", path) {
  OpenLocked(path, whileLocked);
  ReadResult read = ReadImage(file_, status_.st_size, refusal_);
  image_ = std::move(read.image);
  hasHeader_ = read.hasHeader;
}

// Another save renames a new file over the path while this one waits for
// the lock: the lock then holds a file that is no longer the image, and
// the save starts over with the one that is.
void ImageFileForSaving::OpenLocked(const std::string& path, const LockWait& whileLocked) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    file_ = OpenExisting(path, O_RDWR, refusal_, status_);
    WaitForLock(file_, refusal_, whileLocked);
    target_ = RealPathOrRefuse(path, refusal_);
    struct stat named {};
    if (::stat(target_.c_str(), &named) == 0 && SameFile(named, status_)) {
      // Taken again under the lock: the file may have changed while this
      // save waited.
      if (::fstat(file_.Get(), &status_) != 0) refusal_.RefuseBecauseOf(errno);
      if (status_.st_size > kLargestImage) refusal_.RefuseBecause(TooLarge(status_.st_size, {}));
      return;
    }
  }
  refusal_.RefuseBecause("other programs keep replacing it while this one waits to save it; try again");
}

Bytes ImageFileForSaving::OldFileBytes() const {
  if (::lseek(file_.Get(), 0, SEEK_SET) != 0) refusal_.RefuseBecauseOf(errno);
  Bytes bytes;
  ReadToEnd(file_, status_.st_size, 0, bytes, refusal_, {});
  return bytes;
}

void ImageFileForSaving::Replace(const std::function<void()>& beforeRename) const {
  const ByteView bytes = FileBytesOf(image_, hasHeader_);
  Replacement replacement(target_, refusal_);
  replacement.KeepAttributesOf(file_.Get(), status_);
  replacement.Write(bytes);
  replacement.CheckWritten(bytes);
  if (beforeRename) beforeRename();
  replacement.PutInPlace();
}

}  // namespace rom
