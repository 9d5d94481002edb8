// The variable-length numbers of BPS patches: seven bits a byte, low bits
// first, the last byte marked by its top bit, and each longer form starting
// where the shorter ones end (one byte holds 0..127, two bytes 128..16511,
// three 16512..2113663), so every number has exactly one form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "rom/bytes.h"

namespace patch {

void AppendNumber(rom::Bytes& out, std::uint64_t number);
// How many bytes AppendNumber writes for `number`.
std::size_t NumberLength(std::uint64_t number);

// Reads a number at `at`, moving `at` past it. Nothing when the bytes end
// before the number does or the number does not fit in 64 bits.
std::optional<std::uint64_t> ReadNumber(rom::ByteView bytes, std::size_t& at);

}  // namespace patch
