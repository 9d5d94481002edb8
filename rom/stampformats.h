// A stamp as other programs and other copies of the editors take it from
// the clipboard: bytes (the width and the height, then the raw entries row
// by row, each a little-endian 16-bit word) and text (one line a row, the
// raw entries as four hex digits apart by spaces).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rom/stamp.h"

namespace rom {

// The largest side a stamp read from outside may have: a table's 65,536
// entries as a square.
constexpr int kLargestStampSide = 256;

std::vector<std::uint8_t> StampToBytes(const Stamp& stamp);
// None when the bytes are not a whole stamp of sides 1 to kLargestStampSide.
std::optional<Stamp> StampFromBytes(const std::vector<std::uint8_t>& bytes);

std::string StampToText(const Stamp& stamp);
// Lines of hex words (1 to 4 digits, an optional "$" or "0x" before each),
// apart by spaces, commas or tabs, every line as long as the first; blank
// lines around them are left out. None for anything else.
std::optional<Stamp> StampFromText(std::string_view text);

}  // namespace rom
