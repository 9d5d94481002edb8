// Edits of the whole map through the map view, with the view's redraw.
#pragma once

#include <vector>

#include "bench/pairs.h"

namespace bench {

// fill_map: a Fill click that changes all 8192 cells; paste_32x256: a
// click placing a pasted 32 x 256 stamp. Each against a plain loop that
// writes 8192 entries into a table and draws each into a canvas.
std::vector<Pair> RegionPairs();

}  // namespace bench
