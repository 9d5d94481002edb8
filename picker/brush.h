// What the tile picker hands the editors: the entry a left click places and
// whether it goes down as a 2 x 2 group.
#pragma once

#include "rom/tileentry.h"

namespace picker {

struct Brush {
  rom::TileEntry entry;  // its priority is always clear
  bool paint2x2 = false;
};

}  // namespace picker
