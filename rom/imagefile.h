// The image file on disk: its two kinds (with and without a copier
// header), reading it whole without ever reading more than an image can
// be, reading only the parts a load looks at, and holding it for one save
// from the read to the replace.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rom/bytes.h"
#include "rom/filehandle.h"
#include "rom/wording.h"

namespace rom {

// A file whose size is a multiple of 32 KiB holds the cartridge contents
// alone; every other file (one of 512 more, as copiers write them, or of an
// odd size) is read as having a 512-byte copier header in front. The data
// layer always works on an image with a header: a file without one gets
// 512 zero bytes in front on reading, and they are left out on writing, so
// offsets, pointers and growth steps are the same for both kinds and a file
// keeps its kind.
bool HasCopierHeader(std::int64_t fileSize);
// The image a file's bytes make (written into `image`, whose memory is
// reused), and the file bytes an image makes.
void ImageOfFileBytes(ByteView fileBytes, Bytes& image);
ByteView FileBytesOf(ByteView image, bool fileHasHeader);

// Reads an existing file for loading, as an image with a header in front.
// Refuses (RomError "Cannot open <path>: <why>") a file that is missing,
// not a regular file, or larger than kLargestImage, before reading it, and
// stops reading one that turns out larger (a file that grows or never
// ends).
Bytes ReadImageFile(const std::string& path);
// Reads an existing file's bytes as they are, refusing what ReadImageFile
// refuses, with `most` bytes in place of the largest image and
// `largestWhat` naming that limit in the refusal ("larger than
// <largestWhat> (<most> bytes)").
Bytes ReadFileBytes(const std::string& path, std::int64_t most, const std::string& largestWhat);

// An image file opened for a load, read only where the load looks: the
// image has the file's size (and a header in front), but only the parts
// read hold the file's bytes; the rest is never to be looked at. The memory
// behind it is never touched, so a load of a large image costs what it
// reads, not its size.
class ImageFileForLoading {
 public:
  // Refuses what ReadImageFile refuses ("Cannot open <path>: <why>").
  explicit ImageFileForLoading(const std::string& path);

  ByteView Image() const { return {image_.get(), size_}; }
  // Reads `length` bytes of the image from `offset` (cut at its end), in
  // whole pages, unless read already. Returns false when the file no longer
  // holds them: it changed since it was opened.
  bool Read(std::int64_t offset, std::int64_t length);
  // Whether the page of the image that holds byte `offset` has been read.
  bool HasRead(std::size_t offset) const { return offset < size_ && pageRead_[offset / kPageSize]; }

  static constexpr std::size_t kPageSize = 4096;

 private:
  bool ReadRun(std::size_t begin, std::size_t end);

  FileHandle file_;
  std::size_t front_ = 0;  // zero bytes put in front of a file without header
  std::size_t size_ = 0;   // of the image, header included
  std::unique_ptr<std::uint8_t[]> image_;
  std::vector<bool> pageRead_;
};

// A save given up by the user while it waited for another save of the
// image; the file is untouched.
class SaveCancelled : public RomError {
 public:
  using RomError::RomError;
};

// Called while another program holds the lock a save waits for, in place
// of a short sleep: it waits a moment (some 10 ms) and says whether to go
// on waiting.
using LockWait = std::function<bool()>;

// An image file held for one save. Opening it for reading and writing
// refuses what ReadImageFile refuses and a file that may not be written; it
// then waits for any other save of the same file by these editors (an
// advisory lock held until this object ends) and reads it. Without
// `whileLocked` it waits up to 10 seconds, then refuses; with it, for as
// long as it says, and a no ends in SaveCancelled. Replace() puts
// a new file with Image()'s contents in its place atomically, with the old
// file's mode, owner, group and extended attributes (ACLs included), after
// reading it back. Every failure leaves the file exactly as it was and is
// refused as "Cannot save <path>: <why>".
class ImageFileForSaving {
 public:
  explicit ImageFileForSaving(const std::string& path, const LockWait& whileLocked = {});

  Bytes& Image() { return image_; }
  // Where the file really is (links resolved): the name it is saved under.
  const std::string& Target() const { return target_; }
  // How many names (hard links) the file has.
  std::uint64_t Names() const { return status_.st_nlink; }
  bool HasHeader() const { return hasHeader_; }
  // The file as it was opened and locked: its descriptor, and its status
  // taken under the lock.
  int Descriptor() const { return file_.Get(); }
  const struct stat& Status() const { return status_; }
  // The file's bytes as they are now, read again: the old file, which a
  // save never writes, whatever became of Image().
  Bytes OldFileBytes() const;

  // `beforeRename` runs once the new file is complete and read back, just
  // before it takes the old one's name; what it throws ends the save with
  // the file as it was.
  void Replace(const std::function<void()>& beforeRename = {}) const;

 private:
  void OpenLocked(const std::string& path, const LockWait& whileLocked);

  Refusal refusal_;
  std::string target_;
  FileHandle file_;
  struct stat status_ {};
  Bytes image_;
  bool hasHeader_ = true;
};

}  // namespace rom
