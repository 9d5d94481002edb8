// The editors' load path minus reading the file: DecodeRom with both
// layouts either refuses the image with a RomError or gives tables of the
// right sizes that lie inside it.
//
// Input: a mode byte. Even: the rest is the image. Odd: an image variant and
// size (fuzz/fuzzcases.h), then patch records that damage it.
#include <algorithm>
#include <cstdint>

#include "fuzz/fuzzcases.h"
#include "fuzz/fuzzinput.h"
#include "rom/bytes.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/tiles.h"

namespace {

constexpr std::size_t kMostPatches = 64;

void CheckLoaded(const rom::LoadedRom& loaded, const rom::ProgramLayout& layout, std::size_t imageSize) {
  FUZZ_REQUIRE(loaded.tables.size() == layout.tables.size());
  for (std::size_t t = 0; t < loaded.tables.size(); ++t) {
    const rom::LoadedTable& table = loaded.tables[t];
    FUZZ_REQUIRE(table.entries.size() == layout.tables[t].entries);
    FUZZ_REQUIRE(table.offset >= 0);
    FUZZ_REQUIRE(static_cast<std::size_t>(table.offset) + table.consumedBytes <= imageSize);
  }
  for (const rom::TilePixels& tile : loaded.graphics.sheet.tiles) {
    FUZZ_REQUIRE(std::all_of(tile.begin(), tile.end(), [](std::uint8_t c) { return c <= 7; }));
  }
}

void LoadBoth(rom::ByteView image) {
  for (const rom::ProgramLayout* layout : rom::AllLayouts()) {
    try {
      CheckLoaded(rom::DecodeRom(image, *layout), *layout, image.size());
    } catch (const rom::RomError& error) {
      FUZZ_REQUIRE(error.what()[0] != '\0');
    }
  }
}

const rom::Bytes& PatchedImage(fuzz::FuzzInput& in) {
  const std::uint8_t variant = in.Byte();
  const rom::Bytes& base = fuzz::BaseImage(variant, in.Byte());
  // Kept between runs: refilling a buffer of a few megabytes is far cheaper
  // than mapping fresh pages for it every time.
  static rom::Bytes image;
  image.assign(base.begin(), base.end());
  const std::vector<std::int64_t> spots = fuzz::SpotsOf(image);
  for (std::size_t p = 0; p < kMostPatches && !in.Empty(); ++p) fuzz::ApplyPatch(image, spots, in);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(std::span(data, size));
  if (in.Byte() % 2 == 0) {
    LoadBoth(in.Rest());
  } else {
    LoadBoth(PatchedImage(in));
  }
  return 0;
}
