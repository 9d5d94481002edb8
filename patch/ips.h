// IPS patches: "PATCH", records of a 24-bit big-endian offset, a 16-bit
// size and that many bytes to write there (or, with size 0, a 16-bit count
// and one byte to write that many times), "EOF", and optionally the 24-bit
// size to cut the result to.
#pragma once

#include <cstdint>

#include "rom/bytes.h"

namespace patch {

// The most an IPS record can hold, and the offset that reads as "EOF":
// no record may start there.
constexpr std::size_t kLargestIpsRecord = 0xFFFF;
constexpr std::uint32_t kIpsEndMarker = 0x454F46;
// Offsets and the size to cut to have 24 bits.
constexpr std::uint64_t kIpsAddressable = 0x1000000;

// A patch that turns `source` into `target`, bytes past the source's end
// counting as zero: runs of one value become run-length records, changes a
// few bytes apart share a record, a target that grew ends with a record
// that reaches its last byte, and one that shrank gets the size to cut to.
// Throws rom::RomError when a change or that size lies past what 24 bits
// address.
rom::Bytes CreateIps(rom::ByteView source, rom::ByteView target);

bool IsIps(rom::ByteView patch);

// `base` with the patch applied; the result never grows past `largest`
// bytes. Throws rom::RomError for a file that is not an IPS patch, a record
// cut short, a patch without its end marker or with more than a size after
// it, and a record or a size past `largest`.
rom::Bytes ApplyIps(rom::ByteView patch, rom::ByteView base, std::uint64_t largest);

}  // namespace patch
