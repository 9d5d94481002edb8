/*
 * Describes each editor's tables as constant data, so that loading can walk a list in order
 * instead of naming tables in code.
 */
#include "rom/layout.h"

namespace rom {

const ProgramLayout& MapLayout() {
  static const ProgramLayout layout{"the map",
                                    RleReading::Map,
                                    {{"the map's low-byte stream", MapLowPointer, Storage::Rle, kMapEntries},
                                     {"the map's high-byte stream", MapHighPointer, Storage::Rle, kMapEntries}}};
  return layout;
}

const ProgramLayout& BlockLayout() {
  // The reading applies to the stream alone: ReadTableAt copies a raw table without looking at it.
  static const ProgramLayout layout{
      "the change table",
      RleReading::Block,
      {{"the change table's low bytes", BlockLowPointer, Storage::Raw, kBlockEntries},
       {"the change table's high-byte stream", BlockHighPointer, Storage::Rle, kBlockEntries}}};
  return layout;
}

const std::vector<const ProgramLayout*>& AllLayouts() {
  // The pointers stay good because both layouts are function statics.
  static const std::vector<const ProgramLayout*> layouts{&MapLayout(), &BlockLayout()};
  return layouts;
}

}  // namespace rom
