/*
 * Takes zlib's CRC-32 of a byte view in one call and spells such a value as text.
 */
#include "patch/crc32.h"

#include <zlib.h>

#include <cstdio>

namespace patch {

std::uint32_t Crc32(rom::ByteView bytes) {
  return static_cast<std::uint32_t>(::crc32_z(0, bytes.data(), bytes.size()));
}

std::string Crc32Text(std::uint32_t crc) {
  // Eight digits and the terminating zero.
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  return text;
}

}  // namespace patch
