// The CRC-32 patches carry (zlib's: the polynomial 0xEDB88320, as patch
// formats and archive tools use it) and how messages write one.
#pragma once

#include <cstdint>
#include <string>

#include "rom/bytes.h"

namespace patch {

std::uint32_t Crc32(rom::ByteView bytes);
// Eight lower-case hex digits: "1a2b3c4d".
std::string Crc32Text(std::uint32_t crc);

}  // namespace patch
