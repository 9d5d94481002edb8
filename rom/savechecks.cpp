/*
 * Decides whether an image may be saved into by following its pointers and decoding what they lead
 * to. The length check comes first, because the graphics pointers are read from fixed places in
 * the image; then the overworld graphics files are decompressed and the layout's tables measured.
 * The first failure ends the checks with a RomError, which CheckSavableFile rewords to say that
 * nothing was written.
 */
#include "rom/savechecks.h"

#include <cstdint>
#include <span>
#include <string>

#include "rom/address.h"
#include "rom/gfxdecompress.h"
#include "rom/load.h"
#include "rom/pointerfields.h"
#include "rom/shortestimage.h"
#include "rom/wording.h"

namespace rom {

namespace {

// The console sees cartridge contents only in the upper half of a bank.
constexpr std::uint32_t kCartridgeHalf = 0x8000;

void RequireCartridgeAddress(std::uint32_t address, const std::string& what) {
  // Only the low 16 bits, the place within the bank, count: 0x0C8000 passes and 0x0C7FFF does not.
  if ((address & 0xFFFF) < kCartridgeHalf) {
    throw RomError("the pointer to " + what + " (" + AddressText(address) + ") is not a cartridge address");
  }
}

void CheckGraphicsFile(ByteView image, unsigned file, std::span<std::uint8_t> scratch) {
  const std::string what = "graphics file " + std::to_string(file);
  const std::uint32_t address = StoredGraphicsAddress(image, file);
  RequireCartridgeAddress(address, what);
  const std::int64_t offset = RomOffset(address);
  if (offset >= static_cast<std::int64_t>(image.size())) {
    throw RomError(what + " lies outside the image (its pointer says " + AddressText(address) + ")");
  }
  bool ended = false;
  // Only the length and the end flag matter here; the decoded bytes land in `scratch`, which the
  // next file reuses.
  const std::uint32_t length = DecompressGraphics(image, offset, scratch, &ended);
  if (!ended) throw RomError(what + " runs past the end of the image");
  if (length > kGraphicsQuarterSize) {
    throw RomError(what + " holds more than the 128 tiles of its place in the overworld graphics");
  }
}

}  // namespace

void CheckSavableImage(ByteView image, const ProgramLayout& layout) {
  RequireLoadableLength(image);
  Bytes scratch(kGraphicsQuarterSize);
  for (const unsigned file : kOverworldGraphicsFiles) CheckGraphicsFile(image, file, scratch);
  for (const TableLayout& table : layout.tables) {
    RequireCartridgeAddress(StoredAddress(image, table.pointer, table.name), table.name);
    // The extent is discarded: the call is made for the RomError it throws when the table's data
    // run past the end.
    MeasureTable(image, table, layout.reading);
  }
}

void CheckSavableFile(ByteView image, const ProgramLayout& layout) {
  try {
    CheckSavableImage(image, layout);
  } catch (const RomError& error) {
    throw RomError(std::string("nothing was written, because it does not look like an image of the game: ") +
                   error.what());
  }
}

}  // namespace rom
