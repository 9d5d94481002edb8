// How entries and the places that show them are worded for people, the same
// in the editors' status bars and on the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rom {

// "tile 40 pal 6 X-P $5828": the tile, the palette, the flags (X and Y for
// the mirrors, P for priority, "-" where clear) and the raw value.
std::string EntryText(std::uint16_t word);
// The map cell that shows map entry `position`: "(3,10)".
std::string MapCellText(std::size_t position);
// The block and quadrant that show change-table entry `position` (2304 to
// 3327), blocks counted from 1 as the block editor shows them: "Block 6 of
// 256, top left".
std::string BlockQuadrantText(std::size_t position);
// "top left", "top right", "bottom left", "bottom right" for entry 0..3 of
// a block.
const char* QuadrantName(std::size_t quadrant);

}  // namespace rom
