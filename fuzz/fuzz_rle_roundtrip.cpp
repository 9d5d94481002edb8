// Encoding arbitrary tables: both readings give the table back whole and
// consume exactly the stream, which never exceeds ceil(4N/3) bytes.
//
// Input: table size (16 bits, taken modulo 8193), then a table description
// (fuzz/fuzzcases.h).
#include <cstdint>
#include <vector>

#include "fuzz/fuzzcases.h"
#include "fuzz/fuzzinput.h"
#include "rom/tilemaprle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(std::span(data, size));
  const std::size_t entries = in.Word() % 8193u;
  const rom::Bytes table = fuzz::TableFromInput(in, entries);
  const rom::Bytes stream = rom::EncodeRleStream(table);
  FUZZ_REQUIRE(stream.size() <= (4 * entries + 2) / 3);
  for (const rom::RleReading reading : {rom::RleReading::Map, rom::RleReading::Block}) {
    // Starting from the complement shows any entry the stream leaves out.
    rom::Bytes decoded(entries);
    for (std::size_t i = 0; i < entries; ++i) decoded[i] = static_cast<std::uint8_t>(~table[i]);
    const rom::RleDecodeResult result = rom::DecodeRleStream(stream, decoded, reading);
    FUZZ_REQUIRE(decoded == table);
    FUZZ_REQUIRE(result.consumed == stream.size());
    FUZZ_REQUIRE(!result.endMarker);
    FUZZ_REQUIRE(!result.ranOutOfInput);
  }
  return 0;
}
