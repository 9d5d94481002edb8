// The shortest file a load reads as an image of the game: it must reach
// past the graphics pointer tables and the palettes a load reads first.
#pragma once

#include <algorithm>
#include <cstdint>

#include "rom/bytes.h"
#include "rom/gfxdecompress.h"
#include "rom/palette.h"
#include "rom/pointerfields.h"

namespace rom {

// A load reads the graphics pointer tables (up to the largest file number
// of the overworld set) and four overlapping rows of 17 colour words, 7
// words apart.
constexpr std::int64_t kGraphicsTablesEnd =
    kGraphicsBankTable + *std::max_element(kOverworldGraphicsFiles.begin(), kOverworldGraphicsFiles.end()) + 1;
constexpr std::int64_t kShortestLoadableImage = std::max<std::int64_t>(kGraphicsTablesEnd, kOverworldPaletteEnd);

// Throws RomError when `image` is shorter than kShortestLoadableImage.
void RequireLoadableLength(ByteView image);

}  // namespace rom
