// Lays out a complete image: the game's fixed places (graphics pointer
// tables, palette rows, the editors' pointer fields) plus three pieces put
// where the ImagePlan asks, each refused when it would land on anything else.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/freespace.h"
#include "rom/gfxdecompress.h"
#include "rom/layout.h"
#include "rom/palette.h"
#include "rom/pointerfields.h"
#include "rom/tilemaprle.h"
#include "testsupport/imagebuilder.h"

namespace testsupport {
namespace {

// Whole tiles in one uncompressed graphics file, at the 24 bytes EncodeTile3bpp gives for each.
constexpr std::size_t kTilesPerFile = rom::kGraphicsQuarterSize / 24;
constexpr std::int64_t kGraphicsTableLength = 50;
constexpr std::int64_t kPaletteBytes = 2 * 38;

// A named range of file offsets; the name serves only the messages of the checks below.
struct Piece {
  std::string what;
  rom::Extent extent;
};

// In file order, so a piece is reported against the first place it hits.
std::vector<Piece> FixedPlaces() {
  // The last two ranges run from the start of their first table or field to the end of their last,
  // so whatever lies between is reserved too.
  return {
      {"the copier header", {0, rom::kHeaderSize}},
      {"the palette rows", {rom::kOverworldPaletteOffset, kPaletteBytes}},
      {"the graphics pointer tables",
       {rom::kGraphicsLowTable, rom::kGraphicsBankTable + kGraphicsTableLength - rom::kGraphicsLowTable}},
      {"the pointer fields", {rom::kMapLowAddressField, rom::kBlockLowAddressField + 2 - rom::kMapLowAddressField}},
  };
}

// Ends are exclusive, so pieces that merely touch are apart: 0 to 10 and 10 to 20 fail the second
// test, as 10 < 10 is false.
bool Overlaps(const rom::Extent& a, const rom::Extent& b) { return a.offset < b.end() && b.offset < a.end(); }

void CheckInside(const Piece& piece, std::int64_t size) {
  // An end equal to the size is allowed, since the piece's last byte is then the image's last.
  if (piece.extent.offset < 0 || piece.extent.end() > size) {
    throw std::invalid_argument("outside the image: " + piece.what);
  }
}

void CheckApart(const Piece& a, const Piece& b) {
  if (Overlaps(a.extent, b.extent)) {
    throw std::invalid_argument(a.what + " and " + b.what + " overlap");
  }
}

void CheckLayout(const std::vector<Piece>& pieces, std::int64_t size) {
  // The fixed places are held against the size first, so an image too small for them is refused
  // whatever the plan's own pieces are.
  const std::vector<Piece> fixed = FixedPlaces();
  for (const Piece& place : fixed) {
    CheckInside(place, size);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    CheckInside(pieces[i], size);
    for (const Piece& place : fixed) {
      CheckApart(pieces[i], place);
    }
    // Starting at i + 1 compares each pair once and never a piece with itself.
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      CheckApart(pieces[i], pieces[j]);
    }
  }
}

// The map's streams share one bank byte, so they must share the bank too.
void CheckOneBank(const Piece& piece) {
  // The last byte is at end() - 1; testing end() itself would refuse a piece that exactly reaches
  // the end of its bank.
  if (rom::BankOf(piece.extent.offset) != rom::BankOf(piece.extent.end() - 1)) {
    throw std::invalid_argument("across a bank boundary: " + piece.what);
  }
}

void CheckPlaneSize(const rom::Bytes& plane, std::size_t entries, const std::string& what) {
  if (plane.size() != entries) {
    throw std::invalid_argument(what + " must hold " + std::to_string(entries) + " entries");
  }
}

std::array<rom::Bytes, 4> CompressGraphicsFiles(const ImagePlan& plan) {
  std::array<rom::Bytes, 4> files;
  for (std::size_t quarter = 0; quarter < files.size(); ++quarter) {
    rom::Bytes plain;
    plain.reserve(rom::kGraphicsQuarterSize);
    for (std::size_t t = 0; t < kTilesPerFile; ++t) {
      // The plan's tiles are one consecutive run, so each quarter starts kTilesPerFile tiles after
      // the one before.
      const auto planar = EncodeTile3bpp(plan.tiles[quarter * kTilesPerFile + t]);
      plain.insert(plain.end(), planar.begin(), planar.end());
    }
    files[quarter] = CompressGraphics(plain);
  }
  return files;
}

// Overwrites in place without a bounds check: the caller must have passed the range through
// CheckLayout, and the image never grows.
void Put(rom::Bytes& image, std::int64_t at, const rom::Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + at);
}

// Packs the files back to back and points the game's file number for each quarter at its start.
// With sizes 100 and 90, the first three files start at `at`, `at` + 100 and `at` + 190. The
// pointer must be written before `at` moves on.
void PutGraphics(rom::Bytes& image, std::int64_t at, const std::array<rom::Bytes, 4>& files) {
  for (std::size_t quarter = 0; quarter < files.size(); ++quarter) {
    Put(image, at, files[quarter]);
    rom::WriteGraphicsFileOffset(image, rom::kOverworldGraphicsFiles[quarter], at);
    at += static_cast<std::int64_t>(files[quarter].size());
  }
}

// Stores each word low byte first, so 0x1234 becomes 34 12.
void PutPaletteWords(rom::Bytes& image, const std::array<std::uint16_t, 38>& words) {
  std::size_t at = rom::kOverworldPaletteOffset;
  for (const std::uint16_t word : words) {
    image[at++] = static_cast<std::uint8_t>(word & 0xFF);
    image[at++] = static_cast<std::uint8_t>(word >> 8);
  }
}

rom::Bytes Concatenate(const rom::Bytes& first, const rom::Bytes& second) {
  rom::Bytes joined = first;
  joined.insert(joined.end(), second.begin(), second.end());
  return joined;
}

// Must match the space PutGraphics fills, because CheckLayout sees the four files as one piece of
// this length.
std::int64_t TotalSize(const std::array<rom::Bytes, 4>& files) {
  std::int64_t total = 0;
  for (const rom::Bytes& file : files) {
    total += static_cast<std::int64_t>(file.size());
  }
  return total;
}

rom::Bytes BlankImage(const ImagePlan& plan) {
  // Checked before the cast below, which would turn a negative size into a huge one.
  if (plan.size <= 0) {
    throw std::invalid_argument("the image size must be positive");
  }
  rom::Bytes image(static_cast<std::size_t>(plan.size), 0);
  // An image may end before kFreeSpaceStart, so the filler stops at whichever comes first; bytes
  // beyond stay zero.
  const auto fillerEnd = std::min<std::size_t>(image.size(), rom::kFreeSpaceStart);
  std::fill(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(fillerEnd), plan.filler);
  return image;
}

}  // namespace

// Encodes everything before placing anything, because the lengths that the layout checks need are
// known only after compression. A refused plan throws before any image is returned.
rom::Bytes BuildImage(const ImagePlan& plan) {
  // The plane sizes matter beyond the encoding: the change table's high-byte pointer below assumes
  // a low plane of exactly kBlockEntries bytes.
  CheckPlaneSize(plan.mapLow, rom::kMapEntries, "the map's low-byte plane");
  CheckPlaneSize(plan.mapHigh, rom::kMapEntries, "the map's high-byte plane");
  CheckPlaneSize(plan.blockLow, rom::kBlockEntries, "the change table's low-byte plane");
  CheckPlaneSize(plan.blockHigh, rom::kBlockEntries, "the change table's high-byte plane");

  const std::array<rom::Bytes, 4> graphics = CompressGraphicsFiles(plan);
  const rom::Bytes mapLow = rom::EncodeRleStream(plan.mapLow);
  const rom::Bytes mapHigh = rom::EncodeRleStream(plan.mapHigh);
  const rom::Bytes blockHigh = rom::EncodeRleStream(plan.blockHigh);
  const rom::Bytes mapData = Concatenate(mapLow, mapHigh);
  const rom::Bytes blockData = Concatenate(plan.blockLow, blockHigh);

  const Piece mapPiece{"the map's streams", {plan.mapAt, static_cast<std::int64_t>(mapData.size())}};
  CheckLayout({{"the graphics files", {plan.graphicsAt, TotalSize(graphics)}},
               mapPiece,
               {"the change table", {plan.blockAt, static_cast<std::int64_t>(blockData.size())}}},
              plan.size);
  CheckOneBank(mapPiece);

  // The filler has to go in first, as it would wipe out pieces already placed; the pieces
  // themselves are known to be apart, so their order is free.
  rom::Bytes image = BlankImage(plan);
  PutGraphics(image, plan.graphicsAt, graphics);
  PutPaletteWords(image, plan.paletteWords);
  Put(image, plan.mapAt, mapData);
  Put(image, plan.blockAt, blockData);
  rom::WritePointer(image, rom::MapLowPointer, plan.mapAt);
  // The high stream follows the low one directly, so its start depends on how long the low plane
  // came out once encoded.
  rom::WritePointer(image, rom::MapHighPointer, plan.mapAt + static_cast<std::int64_t>(mapLow.size()));
  rom::WritePointer(image, rom::BlockLowPointer, plan.blockAt);
  // The low plane is stored raw, one byte an entry, so the high stream starts at a fixed distance
  // whatever the plane holds.
  rom::WritePointer(image, rom::BlockHighPointer, plan.blockAt + static_cast<std::int64_t>(rom::kBlockEntries));
  return image;
}

}  // namespace testsupport
