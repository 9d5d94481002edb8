// The pairs of the data-layer benchmarks, each operation with the least the
// machine needs for the same work.
#pragma once

#include <vector>

#include "bench/pairs.h"

namespace bench {

class WorkFolder;

// The free-space search at every image size, over non-zero bytes and over
// runs of zeros one byte too short.
std::vector<Pair> FreeSpacePairs();
// Drawing the whole map and the picker's sheet; encoding the map's low plane.
std::vector<Pair> DrawingAndEncodingPairs();
// Loading and drawing, and saving, an image file of every size.
std::vector<Pair> FilePairs(const WorkFolder& folder);

}  // namespace bench
