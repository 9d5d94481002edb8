// A stamp taken from the picker's sheet: the rectangle of tiles a drag went
// over, as they are arranged on the sheet, and whether the stamp has been
// mirrored as a whole since (X and Y in the editors). The entries take the
// picker's palette and mirror flags when the stamp is handed out, so that
// changing those controls changes the stamp as it changes the sheet.
#pragma once

#include "rom/cellrect.h"
#include "rom/stamp.h"
#include "rom/tileentry.h"

namespace picker {

struct SheetStamp {
  rom::CellRect tiles;  // in the sheet's tiles: column 0..15, row 0..31
  bool mirroredX = false;
  bool mirroredY = false;

  // The stamp's entries: each tile of the rectangle in `look`'s palette
  // and mirrors, the layout reversed where the stamp was mirrored.
  rom::Stamp StampIn(const rom::TileEntry& look) const;
};

}  // namespace picker
