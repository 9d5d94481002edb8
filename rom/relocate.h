// The one save path of both editors: relocating an editor's re-encoded
// tables into free space of an image and repointing the game at them.
#pragma once

#include <string>
#include <vector>

#include "rom/bytes.h"
#include "rom/layout.h"

namespace rom {

// The save sequence on an image in memory: measure and erase this editor's
// old tables (never touching bytes of the other editor's live tables or
// anything before the header's end), encode the new ones, find one run of
// free space in one bank (growing the image one step if there is none),
// write them back to back and repoint the game at them. `tables` holds one
// table per layout entry. Throws RomError, leaving `image` unchanged, when
// the old pointers lie past the end or there is no room.
void RelocateInImage(Bytes& image, const ProgramLayout& layout, const std::vector<Bytes>& tables);

// The same on a file: read whole, relocate in memory, replace atomically.
// Any failure leaves the file byte-for-byte as it was.
void RelocateData(const std::string& path, const ProgramLayout& layout,
                  const std::vector<Bytes>& tables);

}  // namespace rom
