// The run-length format in which the game stores one byte plane of a
// tilemap: literal and repeat commands, no header, no terminator of its own
// except the end marker 0xCF 0xFF (80 copies of 0xFF once output exists).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rom {

// The two editors read the control bytes 0x80 and 0xFF differently.
//   Map:   0x80 = one copy of the next byte; 0xFF = empty command.
//   Block: 0x80 = literal of 129 bytes;      0xFF = 128 copies of the next byte.
enum class RleReading { Map, Block };

struct RleDecodeResult {
  std::size_t consumed = 0;    // every byte read, end marker included
  bool endMarker = false;      // stopped at 0xCF 0xFF before the table was full
  bool ranOutOfInput = false;  // the input ended before the table was full
};

// Decodes from the start of `stream` into `table` (entries it does not reach
// are left as they are). Bytes a command would store past the table's end are
// read, counted and dropped. Never reads outside `stream`.
RleDecodeResult DecodeRleStream(std::span<const std::uint8_t> stream, std::span<std::uint8_t> table,
                                RleReading reading);

// Encodes a table so that both readings decode it back whole, consuming
// exactly the stream's length. Commands hold at most 120 bytes; a run of 80
// bytes 0xFF is never written as the end marker.
std::vector<std::uint8_t> EncodeRleStream(std::span<const std::uint8_t> table);

}  // namespace rom
