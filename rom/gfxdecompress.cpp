#include "rom/gfxdecompress.h"

#include <algorithm>
#include <vector>

#include "rom/pointerfields.h"

namespace rom {

namespace {

constexpr std::uint8_t kGraphicsEnd = 0xFF;
constexpr std::uint8_t kLongHeader = 0xE0;

// Reads the compressed stream; the end of the image ends it like the end
// marker would.
class StreamReader {
 public:
  StreamReader(std::span<const std::uint8_t> image, std::int64_t offset)
      : image_(image),
        pos_(offset < 0
                 ? image.size()
                 : static_cast<std::size_t>(std::min<std::int64_t>(offset, static_cast<std::int64_t>(image.size())))) {}

  std::size_t Position() const { return pos_; }

  bool Next(std::uint8_t& byte) {
    if (pos_ >= image_.size()) return false;
    byte = image_[pos_++];
    return true;
  }
  // Consumes up to `count` bytes; returns the ones that exist.
  std::span<const std::uint8_t> Take(std::size_t count) {
    const std::size_t n = std::min(count, image_.size() - pos_);
    auto bytes = image_.subspan(pos_, n);
    pos_ += n;
    return bytes;
  }

 private:
  std::span<const std::uint8_t> image_;
  std::size_t pos_;
};

// Writes decompressed bytes; output past the buffer's end is dropped
// without being produced, so a hostile length never costs more than the
// buffer's size.
class OutputCursor {
 public:
  explicit OutputCursor(std::span<std::uint8_t> out) : out_(out) {}

  // How many of the next `length` bytes land inside the buffer.
  std::size_t Room(std::size_t length) const {
    return cursor_ >= out_.size() ? 0 : std::min(length, out_.size() - cursor_);
  }
  template <typename ByteAt>
  void Produce(std::size_t length, ByteAt byteAt) {
    const std::size_t room = Room(length);
    for (std::size_t i = 0; i < room; ++i) out_[cursor_ + i] = byteAt(i);
    cursor_ += length;
  }
  std::uint8_t SourceByte(std::size_t offset) const { return offset < out_.size() ? out_[offset] : 0; }

 private:
  std::span<std::uint8_t> out_;
  std::size_t cursor_ = 0;
};

// Runs the stream in `in` to its end into `out`; returns the sum of all
// announced chunk lengths.
std::uint32_t Decompress(StreamReader& in, OutputCursor& out, bool* endedByMarker) {
  std::uint32_t total = 0;
  std::uint8_t header = 0;
  if (endedByMarker != nullptr) *endedByMarker = false;
  while (in.Next(header)) {
    if (header == kGraphicsEnd) {
      if (endedByMarker != nullptr) *endedByMarker = true;
      break;
    }
    unsigned command = header >> 5;
    std::size_t length = (header & 0x1Fu) + 1;
    if (header >= kLongHeader) {
      std::uint8_t low = 0;
      if (!in.Next(low)) break;
      command = (header >> 2) & 7u;
      length = ((header & 3u) << 8 | low) + 1;
    }
    total += static_cast<std::uint32_t>(length);
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    switch (command) {
      case 0: {
        const auto bytes = in.Take(length);
        out.Produce(bytes.size(), [&](std::size_t i) { return bytes[i]; });
        if (bytes.size() < length) return total;
        break;
      }
      case 1:
        if (!in.Next(a)) return total;
        out.Produce(length, [&](std::size_t) { return a; });
        break;
      case 2:
        if (!in.Next(a) || !in.Next(b)) return total;
        out.Produce(length, [&](std::size_t i) { return i % 2 ? b : a; });
        break;
      case 3:
        if (!in.Next(a)) return total;
        out.Produce(length, [&](std::size_t i) { return static_cast<std::uint8_t>(a + i); });
        break;
      case 4: {
        if (!in.Next(a) || !in.Next(b)) return total;
        const std::size_t source = static_cast<std::size_t>(a) << 8 | b;
        // Byte by byte, so a source overlapping the output repeats it.
        out.Produce(length, [&](std::size_t i) { return out.SourceByte(source + i); });
        break;
      }
      default:  // 5, 6 and 7 carry no operands and write nothing
        break;
    }
  }
  return total;
}

}  // namespace

std::uint32_t DecompressGraphics(std::span<const std::uint8_t> image, std::int64_t fileOffset,
                                 std::span<std::uint8_t> output, bool* endedByMarker) {
  StreamReader in(image, fileOffset);
  OutputCursor out(output);
  return Decompress(in, out, endedByMarker);
}

std::size_t GraphicsStreamLength(std::span<const std::uint8_t> image, std::int64_t fileOffset) {
  if (fileOffset < 0 || fileOffset >= static_cast<std::int64_t>(image.size())) return 0;
  StreamReader in(image, fileOffset);
  // Nothing is produced: only where the stream ends matters.
  OutputCursor out(std::span<std::uint8_t>{});
  Decompress(in, out, nullptr);
  return in.Position() - static_cast<std::size_t>(fileOffset);
}

std::vector<std::uint8_t> DecompressGraphicsFiles(std::span<const std::uint8_t> image,
                                                  const std::array<unsigned, 4>& files) {
  // Cleared first: bytes a short file leaves unwritten are colour 0.
  std::vector<std::uint8_t> scratch(kGraphicsScratchSize, 0);
  for (std::size_t q = 0; q < files.size(); ++q) {
    const std::int64_t offset = GraphicsFileOffset(image, files[q]);
    DecompressGraphics(image, offset, std::span(scratch).subspan(q * kGraphicsQuarterSize));
  }
  return scratch;
}

TileSheet LoadTileSheet(std::span<const std::uint8_t> image, const std::array<unsigned, 4>& files) {
  const std::vector<std::uint8_t> scratch = DecompressGraphicsFiles(image, files);
  TileSheet sheet;
  for (int t = 0; t < kSheetTiles; ++t) DecodeTile3bpp(sheet.tiles[t], scratch, t);
  return sheet;
}

}  // namespace rom
