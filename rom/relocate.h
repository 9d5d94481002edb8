// Relocating an editor's re-encoded tables in an image in memory: the old
// tables are erased, the new ones written back to back into free space
// (growing the image one step if there is none) and the game repointed at
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rom/bytes.h"
#include "rom/layout.h"
#include "rom/undolog.h"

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

// What a relocation of an editor's tables works with, all found before it
// changes a byte: the tables encoded as stored, this editor's old tables
// and what no relocation may touch (the other editors' live tables and the
// pointer fields that find them).
struct Relocation {
  std::vector<Bytes> pieces;      // in layout order
  std::vector<Extent> oldTables;  // in layout order
  std::vector<Extent> occupied;
};

// Plans the relocation of `tables` (one table per layout entry) in `image`.
// Throws RomError when the old pointers cannot be followed or repointing
// would change another editor's table.
Relocation PlanRelocation(ByteView image, const ProgramLayout& layout, const std::vector<Bytes>& tables);

// Carries `relocation` out: erases the old tables (never the bytes of what
// is occupied or anything before the header's end), finds one run of free
// space in one bank that the pointer fields can name (growing the image one
// step if there is none), writes the tables there back to back and
// repoints the game at them. Every byte it changes is remembered in `undo`
// first. Throws RomError when there is no room. Returns where the tables
// went.
SaveReport Relocate(Bytes& image, UndoLog& undo, const ProgramLayout& layout, const Relocation& relocation);

}  // namespace rom
