// The new file that replaces an image file on saving, or a file the command
// line writes: written in full beside the old one, given everything the old
// file had, read back, and only then put in its place by one rename.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "rom/bytes.h"
#include "rom/filehandle.h"
#include "rom/wording.h"

namespace rom {

class Replacement {
 public:
  // Creates the new file in the folder of `target` (a resolved path) and
  // removes one a killed save of the same image left there. Where the file
  // system allows, the new file has no name until it is complete, so a
  // save killed before leaves nothing behind. A folder the user may not
  // write into is refused as "the folder F is read-only for you, and
  // `whyWrittenThere`".
  Replacement(const std::string& target, const Refusal& refusal,
              const std::string& whyWrittenThere = "saving writes the new image beside the old one first");
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement();

  // Owner and group (refused where they cannot be kept: a save never gives
  // the image away silently), extended attributes including ACLs, mode.
  void KeepAttributesOf(int oldFile, const struct stat& old) const;
  // The permission bits alone, for a file that replaces none or only its
  // name's old file.
  void GiveMode(mode_t mode) const;
  void Write(ByteView bytes) const;
  // Reads the file back while the disk writes it, then waits until it is
  // on disk: any difference from `bytes`, or a failed flush, refuses the
  // save.
  void CheckWritten(ByteView bytes) const;
  // When the rename reaches the disk: before the call returns, or with the
  // file system's next commit. The file is whole under its name either way;
  // the latter suits a file whose name may follow the next save's (a
  // backup's, a recovery file's: a journal keeps their order).
  enum class NameSync { Now, WithNextCommit };
  // Renames the new file over the old one and makes that durable. Where
  // the name must be new, a file that took the name meanwhile is refused,
  // never replaced.
  void PutInPlace(NameSync sync = NameSync::Now);
  void PutInPlaceOfNothing(NameSync sync = NameSync::Now);

 private:
  void CreateNamed();
  void KeepOwnerAndGroup(const struct stat& old) const;
  void KeepExtendedAttributes(int oldFile) const;
  void GiveName();
  void CompareWithFile(ByteView bytes) const;
  void Rename(unsigned flags, NameSync sync);

  const Refusal& refusal_;
  std::string folderPath_;
  std::string name_;
  std::string temporaryName_;
  FileHandle folder_;
  FileHandle file_;
  bool named_ = false;
  bool placed_ = false;
};

// Gives the open file `fd` the name `name` in the folder open as `folder`
// (a hard link: the very file open, whatever its old names lead to now).
// Returns 0, or the error number why it cannot.
int LinkOpenFile(int fd, int folder, const std::string& name);

// The name the new file has between its writing and its taking the image's
// place: hidden, recognisably the image's (a save removes one left behind
// by a killed save), and never longer than `nameMax` when the image's own
// name is not.
std::string TemporaryNameFor(const std::string& imageName, std::size_t nameMax);

}  // namespace rom
