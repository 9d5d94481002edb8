// The read-back of a saved image in memory: it is read as a load would
// read it, and a save goes ahead only when this editor's tables are what
// was asked and everything else a load reads is as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rom/bytes.h"
#include "rom/layout.h"
#include "rom/palette.h"

namespace rom {

// What a load reads of an image besides the saver's tables: a save must
// leave all of it as it was.
struct ContentsToKeep {
  std::vector<std::optional<std::vector<Bytes>>> others;  // in AllLayouts order; none: unreadable
  std::vector<std::uint8_t> graphics;                     // decompressed; the sheet's tiles follow from it
  PaletteTable palettes{};
};

// Reads what a save of `saving`'s tables must keep, before it changes
// anything.
ContentsToKeep ContentsToKeepOf(ByteView image, const ProgramLayout& saving);

// Reads `image` back as a load would: `saving`'s tables must be `tables`,
// and the other editors' tables that could be read before, the overworld
// graphics and the palettes must be `before`. Throws RomError "the saved
// image would not read back as meant: <the first difference>; nothing was
// saved" when they are not.
void RequireReadsBackAsMeant(ByteView image, const ProgramLayout& saving, const std::vector<Bytes>& tables,
                             const ContentsToKeep& before);

}  // namespace rom
