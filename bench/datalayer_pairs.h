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
// Writing the map editor's recovery file, and backing up a 3 MiB image
// before a save (the old file kept, and the copy where it cannot be).
std::vector<Pair> SafetyPairs(const WorkFolder& folder);
// Applying a BPS patch of a saved 3 MiB image against copying the file.
std::vector<Pair> PatchPairs(const WorkFolder& folder);
// Prints the size of that patch against xdelta3 -9's for the same pair as
// a RATIO line; false (and a SKIPPED line) without xdelta3.
bool PrintPatchSizeRatio(const WorkFolder& folder);

}  // namespace bench
