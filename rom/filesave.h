// The save of any change to an image file, whatever the change: the one
// way the editors and the command line replace an image file.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "rom/bytes.h"
#include "rom/imagefile.h"
#include "rom/savecontext.h"
#include "rom/savequestions.h"

namespace rom {

// Opens the file for saving, waiting for any other save of it to finish
// (as `context.whileLocked` says; a save given up there ends in
// SaveCancelled); lets `check` refuse it (throwing RomError) or return a
// question, which ends the save with nothing written; lets `change` change
// the image in memory (its RomError refuses the save; false: nothing to
// save, nothing written); sets the checksum right when `context` says so;
// and replaces the file atomically after reading the new file back,
// keeping the old file as the backup `context` plans (newbackup.h: one
// that cannot be made only says why in `context.lastBackup`, the save
// itself is safe; a save that fails makes none). Every failure, of any
// kind, is a RomError naming the file, and leaves it byte for byte as it
// was.
using ImageCheck = std::function<std::optional<SaveQuestion>(ImageFileForSaving& file)>;
using ImageChange = std::function<bool(Bytes& image)>;
[[nodiscard]] std::optional<SaveQuestion> SaveImageFile(const std::string& path, SaveContext& context,
                                                        const ImageCheck& check, const ImageChange& change);

}  // namespace rom
