// Drawing a whole tile with the AVX2 instructions of x86-64 processors that
// have them; DrawTileEntry uses it where it can and gives the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rom/canvas.h"
#include "rom/tileentry.h"

namespace rom {

// Whether this processor can run DrawWholeTileAvx2: asked once, at start.
extern const bool kProcessorHasAvx2;
inline bool CanDrawWithAvx2() { return kProcessorHasAvx2; }

// Writes all 64 pixels of an entry whose tile has pixels (0..511), in its
// palette (taken modulo 8) and mirrors; `first` is the canvas pixel of the
// tile's top-left corner and `stride` the canvas's width. Only the low three
// bits of each colour index are used.
void DrawWholeTileAvx2(std::uint32_t* first, std::ptrdiff_t stride, const TileEntry& entry,
                       const TilesAndPalettes& graphics);

}  // namespace rom
