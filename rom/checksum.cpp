#include "rom/checksum.h"

#include <bit>
#include <cstddef>
#include <optional>
#include <string>

#include "rom/gfxdecompress.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/pointerfields.h"

namespace rom {

namespace {

constexpr std::int64_t kCartridgeHeaderEnd = kHeaderSize + 0x8000;

std::uint64_t Sum(ByteView bytes) {
  std::uint64_t sum = 0;
  for (const std::uint8_t byte : bytes) sum += byte;
  return sum;
}

// The sum of `bytes` mirrored to fill `room` bytes, a power of two larger
// than they are: a power-of-two size repeats whole; any other repeats its
// first power of two and, after it, its rest mirrored to as many bytes.
std::uint64_t MirroredSum(ByteView bytes, std::size_t room) {
  const std::size_t first = std::bit_floor(bytes.size());
  if (first == bytes.size()) return Sum(bytes) * (room / first);
  const std::uint64_t once = Sum(bytes.first(first)) + MirroredSum(bytes.subspan(first), first);
  return once * (room / (2 * first));
}

std::uint16_t Word(ByteView image, std::int64_t at) {
  return static_cast<std::uint16_t>(image[static_cast<std::size_t>(at)] | image[static_cast<std::size_t>(at) + 1] << 8);
}

void SetWord(Bytes& image, std::int64_t at, std::uint16_t value) {
  image[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value & 0xFF);
  image[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>(value >> 8);
}

bool Overlaps(const Extent& extent, std::int64_t from, std::int64_t to) {
  return extent.offset < to && from < extent.end();
}

// What the editors read that lies on the checksum's words, if anything:
// fixing the checksum then would change it.
std::optional<std::string> DataOnTheChecksum(ByteView image) {
  const std::int64_t from = kChecksumComplementAt;
  const std::int64_t to = kChecksumAt + 2;
  for (const ProgramLayout* layout : AllLayouts()) {
    for (const TableLayout& table : layout->tables) {
      try {
        if (Overlaps(MeasureTable(image, table, layout->reading), from, to)) return std::string(table.name);
      } catch (const RomError&) {
        // A table that cannot be read is read nowhere.
      }
    }
  }
  for (const unsigned file : kOverworldGraphicsFiles) {
    try {
      const std::int64_t offset = GraphicsFileOffset(image, file);
      if (offset < 0 || offset >= static_cast<std::int64_t>(image.size())) continue;
      const auto length = static_cast<std::int64_t>(GraphicsStreamLength(image, offset));
      if (Overlaps({offset, length}, from, to)) return "graphics file " + std::to_string(file);
    } catch (const RomError&) {
    }
  }
  return std::nullopt;
}

}  // namespace

std::uint16_t ComputeChecksum(ByteView image) {
  if (static_cast<std::int64_t>(image.size()) < kCartridgeHeaderEnd) {
    throw RomError("the image ends before the cartridge header's end (" + std::to_string(kCartridgeHeaderEnd) +
                   " bytes with a copier header), so it has no checksum");
  }
  const ByteView contents = image.subspan(kHeaderSize);
  const std::size_t first = std::bit_floor(contents.size());
  std::uint64_t sum = Sum(contents.first(first));
  if (first != contents.size()) sum += MirroredSum(contents.subspan(first), first);
  // The two words as they are, out; as 0xFFFF and 0x0000, in.
  const ByteView words = image.subspan(static_cast<std::size_t>(kChecksumComplementAt), 4);
  sum = sum - Sum(words) + 0xFF + 0xFF;
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

ImageChecksum ReadChecksum(ByteView image) {
  ImageChecksum result;
  result.computed = ComputeChecksum(image);
  result.checksum = Word(image, kChecksumAt);
  result.complement = Word(image, kChecksumComplementAt);
  return result;
}

bool FixChecksum(Bytes& image) {
  const ImageChecksum now = ReadChecksum(image);
  if (now.Matches()) return false;
  if (const auto data = DataOnTheChecksum(image)) {
    throw RomError("the checksum's place in the cartridge header holds part of " + *data +
                   ", so setting the checksum would change it");
  }
  SetWord(image, kChecksumAt, now.computed);
  SetWord(image, kChecksumComplementAt, static_cast<std::uint16_t>(~now.computed));
  return true;
}

}  // namespace rom
