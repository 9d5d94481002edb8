// The editors' load path minus reading the file: DecodeRom with both
// layouts either refuses the image with a RomError or gives tables of the
// right sizes that lie inside it; and an image that a save may write into
// (CheckSavableImage) always loads.
//
// Input: a mode byte. 2 (modulo 4): the rest is a file padded with zeros to
// a multiple of 32 KiB, which the data layer reads as a file without a
// copier header. Other even modes: the rest is the image. Odd: an image
// variant and size (fuzz/fuzzcases.h), then patch records that damage it.
#include <algorithm>
#include <cstdint>

#include "fuzz/fuzzcases.h"
#include "fuzz/fuzzinput.h"
#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/savechecks.h"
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

bool Savable(rom::ByteView image, const rom::ProgramLayout& layout) {
  try {
    rom::CheckSavableImage(image, layout);
    return true;
  } catch (const rom::RomError& error) {
    FUZZ_REQUIRE(error.what()[0] != '\0');
    return false;
  }
}

void LoadBoth(rom::ByteView image) {
  for (const rom::ProgramLayout* layout : rom::AllLayouts()) {
    const bool savable = Savable(image, *layout);
    try {
      CheckLoaded(rom::DecodeRom(image, *layout), *layout, image.size());
    } catch (const rom::RomError& error) {
      FUZZ_REQUIRE(!savable);
      FUZZ_REQUIRE(error.what()[0] != '\0');
    }
  }
}

// Kept between runs: refilling a buffer of a few megabytes is far cheaper
// than mapping fresh pages for it every time.
rom::Bytes& Scratch() {
  static rom::Bytes image;
  return image;
}

const rom::Bytes& FileWithoutHeader(std::span<const std::uint8_t> bytes) {
  static rom::Bytes file;
  file.assign(bytes.begin(), bytes.end());
  file.resize((file.size() / rom::kBankSize + 1) * rom::kBankSize, 0);
  rom::ImageOfFileBytes(file, Scratch());
  return Scratch();
}

const rom::Bytes& PatchedImage(fuzz::FuzzInput& in) {
  const std::uint8_t variant = in.Byte();
  const rom::Bytes& base = fuzz::BaseImage(variant, in.Byte()).image;
  rom::Bytes& image = Scratch();
  image.assign(base.begin(), base.end());
  const std::vector<std::int64_t> spots = fuzz::SpotsOf(image);
  for (std::size_t p = 0; p < kMostPatches && !in.Empty(); ++p) fuzz::ApplyPatch(image, spots, in);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(std::span(data, size));
  const std::uint8_t mode = in.Byte();
  if (mode % 4 == 2) {
    LoadBoth(FileWithoutHeader(in.Rest()));
  } else if (mode % 2 == 0) {
    LoadBoth(in.Rest());
  } else {
    LoadBoth(PatchedImage(in));
  }
  return 0;
}
