// The one save path of both editors: relocating an editor's re-encoded
// tables into free space of an image and repointing the game at them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rom/backups.h"
#include "rom/bytes.h"
#include "rom/imagefile.h"
#include "rom/layout.h"

namespace rom {

// Where a save put one table: the layout's name for it, the SNES address
// its pointer now holds and the bytes written there.
struct PlacedTable {
  const char* name = "";
  std::uint32_t address = 0;
  std::size_t size = 0;
};

// What a save did: every table in the layout's order, and the image's size
// before and after (larger when it had to grow).
struct SaveReport {
  std::vector<PlacedTable> tables;
  std::size_t sizeBefore = 0;
  std::size_t sizeAfter = 0;
};

// The save sequence on an image in memory: measure and erase this editor's
// old tables (never touching bytes of the other editor's live tables or
// anything before the header's end), encode the new ones, find one run of
// free space in one bank that the pointer fields can name (growing the image
// one step if there is none), write them back to back and repoint the game
// at them. Then the image is read back as a load would read it: this
// editor's tables must be `tables`, and the other editor's tables, the
// overworld graphics and the palettes must be what they were. `tables` holds one
// table per layout entry. Throws RomError, leaving `image` unchanged, when
// the old pointers lie past the end, there is no room, or the image would
// not read back as meant. Returns where the tables went.
SaveReport RelocateInImage(Bytes& image, const ProgramLayout& layout, const std::vector<Bytes>& tables);

// What an editor's tables were on disk when it last loaded or saved an
// image.
struct TablesOnDisk {
  std::string image;           // the image's resolved path; empty: nothing known
  std::vector<Bytes> entries;  // in layout order
};

// What a save may take for granted beyond the tables it writes, and what
// it does besides writing them.
struct SaveContext {
  // A save into `onDisk.image` replaces this editor's tables there without
  // asking only while they are still `onDisk.entries` (another editor may
  // have saved them meanwhile). Every save that succeeds sets it to the
  // image saved and the tables written.
  TablesOnDisk onDisk;
  // The user agreed that a file with other names (hard links) gets a new
  // file under this name only.
  bool splitNames = false;
  // What the last save that succeeded did.
  SaveReport lastSave{};
  // How a save waits for another save of the same image (see LockWait in
  // rom/imagefile.h); empty: up to 10 seconds.
  std::function<bool()> whileLocked{};
  // Backups of the file as it was before a save, once in a run.
  BackupPlan backups{};
  // What the last save that wrote did about its backup.
  BackupOutcome lastBackup{};
  // Every save sets the image's checksum right (see checksum.h).
  bool fixChecksum = false;
};

// What a save needs the user's word on before it writes anything; the
// file is left untouched until the save is tried again.
struct SaveQuestion {
  enum class Kind { TablesChangedOnDisk, FileHasOtherNames };
  Kind kind;
  std::string text;    // what saving would do, in the user's words
  TablesOnDisk found;  // TablesChangedOnDisk: what is on disk now
  // Records the user's yes, so that the next save with `context` goes
  // ahead (unless the file changes once more).
  void Agree(SaveContext& context) const;
};

// The save path, for any change to an image file: opens it for saving,
// waiting for any other save of it to finish (as `context.whileLocked`
// says; a save given up there ends in SaveCancelled); lets `check` refuse it
// (throwing RomError) or return a question, which ends the save with
// nothing written; lets `change` change the image in memory (its RomError
// refuses the save; false: nothing to save, nothing written); sets the
// checksum right when `context` says so; and replaces the file atomically
// after reading the new file back, keeping the old file as the backup
// `context` plans (newbackup.h: one that cannot be made only says why in
// `context.lastBackup`, the save itself is safe; a save that fails makes
// none). Every failure, of any kind, is a RomError naming the file, and
// leaves it byte for byte as it was.
using ImageCheck = std::function<std::optional<SaveQuestion>(ImageFileForSaving& file)>;
using ImageChange = std::function<bool(Bytes& image)>;
[[nodiscard]] std::optional<SaveQuestion> SaveImageFile(const std::string& path, SaveContext& context,
                                                        const ImageCheck& check, const ImageChange& change);

// The check every save of an editor's tables makes first: that the image
// looks like an image of the game that `layout`'s editor may write into
// (CheckSavableImage). Throws RomError "nothing was written, because it
// does not look like an image of the game: <why>".
void CheckSavableFile(ByteView image, const ProgramLayout& layout);

// The save of an editor's tables on that path: check that the file is an
// image this editor may write into, ask first where `context` says so,
// relocate in memory, and replace the file (keeping its mode, owner, group
// and extended attributes).
[[nodiscard]] std::optional<SaveQuestion> RelocateData(const std::string& path, const ProgramLayout& layout,
                                                       const std::vector<Bytes>& tables, SaveContext& context);
// A save that knows nothing of earlier loads or saves.
[[nodiscard]] std::optional<SaveQuestion> RelocateData(const std::string& path, const ProgramLayout& layout,
                                                       const std::vector<Bytes>& tables);

}  // namespace rom
