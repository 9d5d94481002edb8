/*
 * Rejects images too short for a load's fixed-place reads; a length of exactly
 * kShortestLoadableImage passes.
 */
#include "rom/shortestimage.h"

namespace rom {

void RequireLoadableLength(ByteView image) {
  if (static_cast<std::int64_t>(image.size()) < kShortestLoadableImage) {
    throw RomError(
        "the file is too short to be an image of the game: it ends before the graphics pointer tables "
        "and the palettes");
  }
}

}  // namespace rom
