// The checksum in the cartridge header: a 16-bit sum of the cartridge
// contents that the console's own start-up never checks but that tools and
// players of images report. The header holds it at $7FDE and its
// complement (all bits flipped) at $7FDC of the contents, little-endian.
#pragma once

#include <cstdint>

#include "rom/address.h"
#include "rom/bytes.h"

namespace rom {

// Image offsets (the copier header in front) of the two words.
constexpr std::int64_t kChecksumComplementAt = kHeaderSize + 0x7FDC;
constexpr std::int64_t kChecksumAt = kHeaderSize + 0x7FDE;

struct ImageChecksum {
  std::uint16_t checksum = 0;  // as the header holds them
  std::uint16_t complement = 0;
  std::uint16_t computed = 0;  // what the contents give
  bool Matches() const { return checksum == computed && complement == static_cast<std::uint16_t>(~computed); }
};

// The sum of the contents (the image after its copier header) as the
// console maps them: with the checksum counted as 0x0000 and its complement
// as 0xFFFF, and contents whose size is not a power of two mirrored up to
// the next one (3 MiB: the first 2 MiB, then the last 1 MiB twice).
// Throws RomError when the contents end before the header's end.
std::uint16_t ComputeChecksum(ByteView image);
ImageChecksum ReadChecksum(ByteView image);
// Writes the computed checksum and its complement; returns whether a byte
// changed. Throws RomError, changing nothing, when those bytes hold part
// of a table or a graphics file the editors read.
bool FixChecksum(Bytes& image);

}  // namespace rom
