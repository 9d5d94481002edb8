// What a save of an image file knows from earlier loads and saves and from
// the user's settings, and what it leaves there for the next one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rom/backups.h"
#include "rom/bytes.h"
#include "rom/relocate.h"

namespace rom {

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

}  // namespace rom
