// The image file on disk: reading it whole, and replacing it atomically.
#pragma once

#include <string>

#include "rom/bytes.h"

namespace rom {

// Loading opens an existing file read-only; saving requires an existing
// file that may be written and never creates one. A file that cannot be
// opened raises RomError("Cannot open file <name>").
Bytes ReadImageFile(const std::string& path);
// Reads an image that is about to be replaced: it is opened for reading and
// writing, so a file that may not be written is refused before any work.
Bytes ReadImageFileForSaving(const std::string& path);
// Replaces the file's contents with `image` atomically: a temporary file in
// the same folder, flushed to disk, renamed over the target (a symbolic link
// is followed to its target, whose permissions are kept). On any failure the
// file is left exactly as it was and RomError is raised.
void ReplaceImageFile(const std::string& path, const Bytes& image);

}  // namespace rom
