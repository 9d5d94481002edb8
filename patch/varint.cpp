/*
 * Writes, measures and reads variable-length numbers; all three share the step of one between
 * lengths, so they must change together.
 */
#include "patch/varint.h"

namespace patch {

void AppendNumber(rom::Bytes& out, std::uint64_t number) {
  for (;;) {
    const auto low = static_cast<std::uint8_t>(number & 0x7F);
    number >>= 7;
    if (number == 0) {
      out.push_back(static_cast<std::uint8_t>(0x80 | low));
      return;
    }
    out.push_back(low);
    // Longer forms start where shorter ones end: 128 becomes 00 80, since 80 alone means 0.
    --number;
  }
}

std::size_t NumberLength(std::uint64_t number) {
  std::size_t length = 1;
  for (number >>= 7; number != 0; number = (number - 1) >> 7) ++length;
  return length;
}

std::optional<std::uint64_t> ReadNumber(rom::ByteView bytes, std::size_t& at) {
  std::uint64_t number = 0;
  std::uint64_t shift = 1;
  for (int length = 0; at < bytes.size() && length < 10; ++length) {
    const std::uint8_t byte = bytes[at++];
    const std::uint64_t part = (byte & 0x7F) * shift;
    // Dividing back reveals bits lost in the product, and a sum below its term has wrapped.
    if (part / shift != (byte & 0x7F) || number + part < number) return std::nullopt;
    number += part;
    if (byte & 0x80) return number;
    if (shift > (UINT64_MAX >> 7)) return std::nullopt;
    shift <<= 7;
    if (number + shift < number) return std::nullopt;
    number += shift;
  }
  return std::nullopt;
}

}  // namespace patch
