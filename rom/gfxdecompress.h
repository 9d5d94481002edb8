// The game's graphics compression format, and the overworld tile sheet
// built from four of its compressed graphics files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rom/tiles.h"

namespace rom {

// The overworld set: files 28, 29, 8 and 30 give tiles 0-127, 128-255,
// 256-383 and 384-511.
constexpr std::array<unsigned, 4> kOverworldGraphicsFiles{28, 29, 8, 30};
constexpr std::size_t kGraphicsQuarterSize = 3072;  // 128 tiles of 24 bytes
constexpr std::size_t kGraphicsScratchSize = 4 * kGraphicsQuarterSize;

// Decompresses the stream at `fileOffset` into `output`, whose first byte is
// the base of copy offsets. Output past the end of `output` is dropped, copy
// sources outside it read as 0, and the end of the image ends the stream as
// the end marker would. Returns the sum of all announced chunk lengths;
// `endedByMarker`, when given, tells whether the end marker ended it.
std::uint32_t DecompressGraphics(std::span<const std::uint8_t> image, std::int64_t fileOffset,
                                 std::span<std::uint8_t> output, bool* endedByMarker = nullptr);

// How many image bytes the stream at `fileOffset` occupies, its end marker
// included, cut at the end of the image: all a decompression of it reads.
std::size_t GraphicsStreamLength(std::span<const std::uint8_t> image, std::int64_t fileOffset);

// Four graphics files decompressed one per 3072-byte quarter of a zeroed
// buffer (a file may run on into the next one): the bytes the sheet's
// tiles are decoded from.
std::vector<std::uint8_t> DecompressGraphicsFiles(std::span<const std::uint8_t> image,
                                                  const std::array<unsigned, 4>& files);
// Builds the 512-tile sheet from them.
TileSheet LoadTileSheet(std::span<const std::uint8_t> image, const std::array<unsigned, 4>& files);

}  // namespace rom
