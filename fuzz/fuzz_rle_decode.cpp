// Decoding arbitrary run-length streams with both readings into the map's
// and the change table's table sizes and a small size from the input.
//
// Input: small table size, then the stream.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzinput.h"
#include "rom/tilemaprle.h"

namespace {

// Entries a stream never reaches must keep what they held: start every
// table from the same recognisable contents.
std::vector<std::uint8_t> FreshTable(std::size_t entries) {
  std::vector<std::uint8_t> table(entries);
  for (std::size_t i = 0; i < entries; ++i) table[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return table;
}

struct Decoded {
  std::vector<std::uint8_t> table;
  rom::RleDecodeResult result;
};

Decoded Decode(std::span<const std::uint8_t> stream, std::size_t entries, rom::RleReading reading) {
  Decoded decoded{FreshTable(entries), {}};
  decoded.result = rom::DecodeRleStream(stream, decoded.table, reading);
  return decoded;
}

bool Same(const Decoded& a, const Decoded& b) {
  return a.table == b.table && a.result.consumed == b.result.consumed && a.result.endMarker == b.result.endMarker &&
         a.result.ranOutOfInput == b.result.ranOutOfInput;
}

// The decoder stops within the stream and never looks past what it
// reports as consumed: the consumed prefix alone, in a buffer of exactly
// that size, decodes to the same table.
Decoded CheckOne(std::span<const std::uint8_t> stream, std::size_t entries, rom::RleReading reading) {
  const Decoded decoded = Decode(stream, entries, reading);
  const rom::RleDecodeResult& r = decoded.result;
  FUZZ_REQUIRE(r.consumed <= stream.size());
  FUZZ_REQUIRE(!(r.endMarker && r.ranOutOfInput));
  FUZZ_REQUIRE(!r.ranOutOfInput || r.consumed == stream.size());
  FUZZ_REQUIRE(entries > 0 || r.consumed == 0);
  const std::vector<std::uint8_t> prefix(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(r.consumed));
  FUZZ_REQUIRE(Same(Decode(prefix, entries, reading), decoded));
  return decoded;
}

// Until the smaller table is full both decodings take the same steps: it
// holds the larger one's first entries, and an end marker or the end of the
// input that stops it stops the larger one at the same byte.
void CheckSizesAgree(const Decoded& larger, const Decoded& smaller) {
  const rom::RleDecodeResult& big = larger.result;
  const rom::RleDecodeResult& small = smaller.result;
  FUZZ_REQUIRE(std::equal(smaller.table.begin(), smaller.table.end(), larger.table.begin()));
  FUZZ_REQUIRE(small.consumed <= big.consumed);
  FUZZ_REQUIRE(!small.endMarker || (big.endMarker && big.consumed == small.consumed));
  FUZZ_REQUIRE(!small.ranOutOfInput || big.ranOutOfInput);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(std::span(data, size));
  const std::size_t small = in.Byte();
  const std::span<const std::uint8_t> stream = in.Rest();
  for (const rom::RleReading reading : {rom::RleReading::Map, rom::RleReading::Block}) {
    const Decoded map = CheckOne(stream, 8192, reading);
    const Decoded block = CheckOne(stream, 3328, reading);
    const Decoded tiny = CheckOne(stream, small, reading);
    CheckSizesAgree(map, block);
    CheckSizesAgree(block, tiny);
  }
  return 0;
}
