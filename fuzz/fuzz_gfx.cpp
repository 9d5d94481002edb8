// Graphics decompression of arbitrary streams: into a quarter of the
// scratch buffer from an arbitrary offset, the stream's measured length,
// and the whole tile sheet of the input taken as an image and of an
// image whose four files lie in it.
//
// Input: quarter, offset + 16 (24 bits), four file starts (16 bits each,
// counted from the stream bytes), then the stream bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzinput.h"
#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/gfxdecompress.h"
#include "rom/pointerfields.h"
#include "rom/tiles.h"

namespace {

constexpr std::uint8_t kUntouched = 0xA5;
constexpr std::int64_t kOffsetBias = 16;  // lets offsets fall before the stream
// The graphics pointer tables end with the bank byte of file 30.
constexpr std::size_t kTablesEnd = rom::kGraphicsBankTable + 31;

void RequireColourIndices(const rom::TileSheet& sheet) {
  for (const rom::TilePixels& tile : sheet.tiles) {
    FUZZ_REQUIRE(std::all_of(tile.begin(), tile.end(), [](std::uint8_t c) { return c <= 7; }));
  }
}

void DecompressIntoQuarter(std::span<const std::uint8_t> stream, std::int64_t offset, std::size_t quarter) {
  std::vector<std::uint8_t> scratch(rom::kGraphicsScratchSize, kUntouched);
  const std::size_t base = quarter * rom::kGraphicsQuarterSize;
  rom::DecompressGraphics(stream, offset, std::span(scratch).subspan(base));
  FUZZ_REQUIRE(std::all_of(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(base),
                           [](std::uint8_t b) { return b == kUntouched; }));
}

// The stream's measured length holds everything a decompression reads:
// cut right after it, the image decompresses the same.
void RequireLengthHoldsTheStream(std::span<const std::uint8_t> stream, std::int64_t offset) {
  const std::size_t length = rom::GraphicsStreamLength(stream, offset);
  if (offset < 0 || offset >= static_cast<std::int64_t>(stream.size())) {
    FUZZ_REQUIRE(length == 0);
    return;
  }
  const auto end = static_cast<std::size_t>(offset) + length;
  FUZZ_REQUIRE(end <= stream.size());
  std::vector<std::uint8_t> whole(rom::kGraphicsScratchSize, 0);
  std::vector<std::uint8_t> cut(rom::kGraphicsScratchSize, 0);
  bool wholeEnded = false;
  bool cutEnded = false;
  FUZZ_REQUIRE(rom::DecompressGraphics(stream, offset, whole, &wholeEnded) ==
               rom::DecompressGraphics(stream.first(end), offset, cut, &cutEnded));
  FUZZ_REQUIRE(whole == cut && wholeEnded == cutEnded);
}

// The stream bytes behind the pointer tables, each file at its own start
// (a start at the very end gives an empty stream).
rom::Bytes ImageAround(std::span<const std::uint8_t> stream, const std::array<std::uint16_t, 4>& starts) {
  rom::Bytes image(kTablesEnd, 0);
  image.insert(image.end(), stream.begin(), stream.end());
  for (std::size_t q = 0; q < starts.size(); ++q) {
    rom::WriteGraphicsFileOffset(image, rom::kOverworldGraphicsFiles[q],
                                 static_cast<std::int64_t>(kTablesEnd + starts[q] % (stream.size() + 1)));
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> whole(data, size);
  fuzz::FuzzInput in(whole);
  const std::size_t quarter = in.Byte() % 4u;
  const std::int64_t offset = std::int64_t{in.Triple()} - kOffsetBias;
  std::array<std::uint16_t, 4> starts{};
  for (std::uint16_t& start : starts) start = in.Word();
  const std::span<const std::uint8_t> stream = in.Rest();

  DecompressIntoQuarter(stream, offset, quarter);
  RequireLengthHoldsTheStream(stream, offset);
  try {
    RequireColourIndices(rom::LoadTileSheet(whole, rom::kOverworldGraphicsFiles));
  } catch (const rom::RomError&) {
    FUZZ_REQUIRE(size < kTablesEnd);
  }
  RequireColourIndices(rom::LoadTileSheet(ImageAround(stream, starts), rom::kOverworldGraphicsFiles));
  return 0;
}
