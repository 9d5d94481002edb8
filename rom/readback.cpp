/*
 * Compares what an image holds before a save with what it holds afterwards. ContentsToKeepOf must
 * run on the image before it is changed; its result then goes to RequireReadsBackAsMeant with the
 * changed image and the tables that were meant. The first mismatch ends the comparison and becomes
 * the text of the RomError.
 */
#include "rom/readback.h"

#include <string>

#include "rom/gfxdecompress.h"
#include "rom/load.h"
#include "rom/palette.h"

namespace rom {

namespace {

std::optional<std::vector<Bytes>> TryReadEntries(ByteView image, const ProgramLayout& layout) {
  try {
    return EntriesOf(ReadTables(image, layout));
  } catch (const RomError&) {
    return std::nullopt;
  }
}

// The first thing a load of the saved image would read differently from
// what the save means, or nothing.
std::optional<std::string> Difference(ByteView image, const ProgramLayout& saving, const std::vector<Bytes>& tables,
                                      const ContentsToKeep& before) {
  // An unreadable result is an empty optional, which never equals `tables`, so a failed read
  // counts as a difference.
  if (TryReadEntries(image, saving) != tables) return std::string(saving.name) + " would not read back as saved";
  std::size_t o = 0;
  for (const ProgramLayout* other : AllLayouts()) {
    if (other == &saving) continue;
    // The index advances even for an entry that was unreadable before, which keeps it in step with
    // AllLayouts. Such an entry is not compared, so it cannot block a save.
    const auto& was = before.others[o++];
    if (was && TryReadEntries(image, *other) != was) return std::string(other->name) + " would change";
  }
  if (DecompressGraphicsFiles(image, kOverworldGraphicsFiles) != before.graphics)
    return "the overworld graphics would change";
  if (LoadOverworldPalettes(image) != before.palettes) return "the overworld palettes would change";
  return std::nullopt;
}

}  // namespace

ContentsToKeep ContentsToKeepOf(ByteView image, const ProgramLayout& saving) {
  ContentsToKeep kept;
  for (const ProgramLayout* other : AllLayouts()) {
    // The saver is told apart by address, so `saving` must be the object AllLayouts lists, not a
    // copy; Difference skips it the same way.
    if (other != &saving) kept.others.push_back(TryReadEntries(image, *other));
  }
  kept.graphics = DecompressGraphicsFiles(image, kOverworldGraphicsFiles);
  kept.palettes = LoadOverworldPalettes(image);
  return kept;
}

void RequireReadsBackAsMeant(ByteView image, const ProgramLayout& saving, const std::vector<Bytes>& tables,
                             const ContentsToKeep& before) {
  if (const auto difference = Difference(image, saving, tables, before)) {
    throw RomError("the saved image would not read back as meant: " + *difference + "; nothing was saved");
  }
}

}  // namespace rom
