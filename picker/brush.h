// What the tile picker hands the editors: the entry a left click places and
// whether it goes down as a 2 x 2 group, or the stamp a drag over the sheet
// made, which goes down instead of both.
#pragma once

#include <optional>

#include "rom/stamp.h"
#include "rom/tileentry.h"

namespace picker {

struct Brush {
  rom::TileEntry entry;  // its priority is always clear
  bool paint2x2 = false;
  std::optional<rom::Stamp> stamp = std::nullopt;  // in the entry's palette and mirrors
};

}  // namespace picker
