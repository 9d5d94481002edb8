// Where one editor keeps its recovery file, held for as long as it runs:
// "<program>-<hash of the image's path>-<n>.recovery" in the recovery
// folder, beside "...-<n>.lock", on which the editor holds an advisory
// lock. The lock tells the file of an editor that runs (never touched by
// another) from one that an editor which ended without saving or
// discarding left behind, which the next editor of that program to load
// the image may take.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rom/filehandle.h"
#include "rom/recovery.h"

namespace rom {

class RecoverySlot {
 public:
  RecoverySlot(RecoverySlot&&) noexcept = default;
  RecoverySlot& operator=(RecoverySlot&&) noexcept = default;
  // Gives the slot up, leaving its file.
  ~RecoverySlot() = default;

  // The first slot of `program` and `image` (its resolved path) in
  // `folder` that no running editor holds and that holds no file; the
  // folders are made, private, where missing. Throws RomError ("Cannot
  // keep unsaved edits for recovery in <folder>: <why>").
  static RecoverySlot TakeFree(const std::string& folder, const std::string& program, const std::string& image);

  const std::string& Path() const { return path_; }
  // Replaces the slot's file with `recovery`, complete or not at all.
  // Throws RomError ("Cannot keep unsaved edits for recovery in <path>:
  // <why>").
  void Write(const Recovery& recovery) const;
  // Removes the file and the lock, and gives the slot up.
  void Remove();

 private:
  friend std::vector<struct LeftRecovery> TakeLeftRecoveries(const std::string&, const std::string&,
                                                             const std::string&);
  RecoverySlot(std::string path, std::string lockPath, FileHandle lock);

  std::string path_;
  std::string lockPath_;
  FileHandle lock_;
};

// A recovery file left behind, its slot held by the caller until it lets
// the slot go (leaving the file for a later load), removes it (the edits
// discarded) or writes its own edits into it (the edits recovered).
struct LeftRecovery {
  RecoverySlot slot;
  Recovery recovery;
};

// The recovery files of `program` and `image` in `folder` that no running
// editor holds, newest first. A file that cannot be read is left alone.
std::vector<LeftRecovery> TakeLeftRecoveries(const std::string& folder, const std::string& program,
                                             const std::string& image);

}  // namespace rom
