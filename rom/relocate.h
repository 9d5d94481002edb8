// The one save path of both editors: relocating an editor's re-encoded
// tables into free space of an image and repointing the game at them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rom/bytes.h"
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
// free space in one bank (growing the image one step if there is none),
// write them back to back and repoint the game at them. `tables` holds one
// table per layout entry. Throws RomError, leaving `image` unchanged, when
// the old pointers lie past the end or there is no room.
SaveReport RelocateInImage(Bytes& image, const ProgramLayout& layout, const std::vector<Bytes>& tables);

// The same on a file: read whole, relocate in memory, replace atomically.
// Any failure leaves the file byte-for-byte as it was.
SaveReport RelocateData(const std::string& path, const ProgramLayout& layout,
                  const std::vector<Bytes>& tables);

}  // namespace rom
