/*
 * Turns compressed graphics and colour words of an image into pixels on a canvas. LoadGraphicsSet
 * looks up four streams, unpacks them one after another into a shared buffer and decodes that into
 * a tile sheet; LoadOverworldPalettes reads the colours on its own. DrawTileEntry brings both
 * together: the entry selects and mirrors a tile, and its palette gives each index a colour. An
 * image too short for the pointer tables or palettes throws, while a stream cut short merely ends.
 */
#include "rom/vantogfx.h"

#include <algorithm>

#include "rom/romimage.h"

namespace rom {

namespace {

constexpr std::uint8_t kGraphicsEnd = 0xFF;
// From this value up a header takes a second byte. 0xFF lies in that range too, so the end marker
// has to be tested first.
constexpr std::uint8_t kLongHeader = 0xE0;
constexpr std::size_t kTileBytes = 24;

// Reads the compressed stream; the end of the image ends it like the end
// marker would.
class StreamReader {
 public:
  // A negative offset, or one past the end, becomes the image's size, so the first Next fails.
  // This keeps pos_ at or below the size, on which the subtraction in Take relies.
  StreamReader(std::span<const std::uint8_t> image, std::int64_t offset)
      : image_(image), pos_(offset < 0 ? image.size() : static_cast<std::size_t>(std::min<std::int64_t>(
                                                            offset, static_cast<std::int64_t>(image.size())))) {}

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
    // The cursor may stand past the end; comparing first keeps the unsigned subtraction from
    // wrapping.
    return cursor_ >= out_.size() ? 0 : std::min(length, out_.size() - cursor_);
  }
  template <typename ByteAt>
  void Produce(std::size_t length, ByteAt byteAt) {
    const std::size_t room = Room(length);
    for (std::size_t i = 0; i < room; ++i) out_[cursor_ + i] = byteAt(i);
    // Advances by the full length, not by what was stored, so once the buffer is full later output
    // is dropped as well.
    cursor_ += length;
  }
  // The offset counts from the buffer's start, not back from the cursor. Bytes not yet written
  // read as whatever the caller left there.
  std::uint8_t SourceByte(std::size_t offset) const { return offset < out_.size() ? out_[offset] : 0; }

 private:
  std::span<std::uint8_t> out_;
  std::size_t cursor_ = 0;
};

}  // namespace

std::int64_t GraphicsFileOffset(std::span<const std::uint8_t> image, unsigned fileNumber) {
  // The bank table is the last of the three, so this one check covers the other two reads: for
  // file 28 the indices are 15378, 15328 and 15278.
  const std::size_t bankAt = kGraphicsBankTable + static_cast<std::size_t>(fileNumber);
  if (bankAt >= image.size()) throw RomError("the image is too short to hold the graphics pointer tables");
  const std::uint32_t address = static_cast<std::uint32_t>(image[bankAt]) << 16 |
                                static_cast<std::uint32_t>(image[kGraphicsHighTable + fileNumber]) << 8 |
                                image[kGraphicsLowTable + fileNumber];
  return RomOffset(address);
}

std::uint32_t DecompressGraphics(std::span<const std::uint8_t> image, std::int64_t fileOffset,
                                 std::span<std::uint8_t> output) {
  StreamReader in(image, fileOffset);
  OutputCursor out(output);
  std::uint32_t total = 0;
  std::uint8_t header = 0;
  while (in.Next(header) && header != kGraphicsEnd) {
    // Short form: three bits of command, five of length less one. 0x23 is command 1 with length 4.
    unsigned command = header >> 5;
    std::size_t length = (header & 0x1Fu) + 1;
    if (header >= kLongHeader) {
      std::uint8_t low = 0;
      if (!in.Next(low)) break;
      // Long form: the command moves down to bits 2-4 and the length grows to ten bits. 0xE5 0x10
      // is command 1 with length 0x110 + 1 = 273.
      command = (header >> 2) & 7u;
      length = ((header & 3u) << 8 | low) + 1;
    }
    // Added before the operands are read, so a chunk cut off by the end of the image still counts
    // in full.
    total += static_cast<std::uint32_t>(length);
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    switch (command) {
      case 0: {
        const auto bytes = in.Take(length);
        // Only the bytes that exist are produced; the lambda must not index beyond them.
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
        // The sum wraps at 8 bits: from 0xFE, four bytes are FE FF 00 01.
        out.Produce(length, [&](std::size_t i) { return static_cast<std::uint8_t>(a + i); });
        break;
      case 4: {
        if (!in.Next(a) || !in.Next(b)) return total;
        // The copy offset is stored high byte first.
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

void DecodeTile3bpp(TilePixels& destination, std::span<const std::uint8_t> source, int index) {
  const std::size_t base = kTileBytes * static_cast<std::size_t>(index);
  // A negative index has already wrapped in `base`, so it is tested by itself.
  if (index < 0 || base + kTileBytes > source.size()) {
    destination.fill(0);
    return;
  }
  const auto tile = source.subspan(base, kTileBytes);
  for (int row = 0; row < 8; ++row) {
    // Each plane gives one bit of the index, leftmost pixel in bit 7: p0 = 0x80, p1 = 0, p2 = 0x80
    // makes the first pixel 1 + 4 = 5.
    const std::uint8_t p0 = tile[2 * row];
    const std::uint8_t p1 = tile[2 * row + 1];
    const std::uint8_t p2 = tile[16 + row];
    for (int column = 0; column < 8; ++column) {
      const int bit = 7 - column;
      destination[8 * row + column] =
          static_cast<std::uint8_t>((p0 >> bit & 1) | (p1 >> bit & 1) << 1 | (p2 >> bit & 1) << 2);
    }
  }
}

TileSheet LoadGraphicsSet(std::span<const std::uint8_t> image, const std::array<unsigned, 4>& files) {
  // Cleared first: bytes a short file leaves unwritten are colour 0.
  std::vector<std::uint8_t> scratch(kGraphicsScratchSize, 0);
  for (std::size_t q = 0; q < files.size(); ++q) {
    const std::int64_t offset = GraphicsFileOffset(image, files[q]);
    // The span runs to the end of the whole buffer, so a long file spills into the next quarter
    // and the next file then writes over it. The files must therefore be unpacked in ascending
    // order.
    DecompressGraphics(image, offset, std::span(scratch).subspan(q * kGraphicsQuarterSize));
  }
  TileSheet sheet;
  for (int t = 0; t < kSheetTiles; ++t) DecodeTile3bpp(sheet.tiles[t], scratch, t);
  return sheet;
}

// For example, high 0xC5 and low 0x12 give both flips, no priority, palette 1 and tile 0x112.
TileEntry UnpackTileEntry(std::uint8_t high, std::uint8_t low) {
  TileEntry entry;
  entry.FlipY = (high & 0x80) != 0;
  entry.FlipX = (high & 0x40) != 0;
  entry.Priority = (high & 0x20) != 0;
  entry.Palette = static_cast<std::uint8_t>(high >> 2 & 7);
  entry.Tile = static_cast<std::uint16_t>((high & 3) << 8 | low);
  return entry;
}

PackedEntry PackTileEntry(const TileEntry& entry) {
  PackedEntry packed;
  packed.low = static_cast<std::uint8_t>(entry.Tile & 0xFF);
  // Bit 0x20 stays clear, so an entry read with priority does not pack back to the same high byte.
  packed.high = static_cast<std::uint8_t>((entry.FlipY ? 0x80 : 0) | (entry.FlipX ? 0x40 : 0) |
                                          (entry.Palette & 7) << 2 | (entry.Tile >> 8 & 3));
  return packed;
}

void MirrorTileX(TilePixels& destination, const TilePixels& source) {
  const TilePixels copy = source;  // destination may be the source
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) destination[8 * r + 7 - c] = copy[8 * r + c];
}

void MirrorTileY(TilePixels& destination, const TilePixels& source) {
  // Without the copy, a tile mirrored onto itself would lose row 7 to row 0 before row 7 was read.
  const TilePixels copy = source;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) destination[8 * (7 - r) + c] = copy[8 * r + c];
}

// Five bits shifted up by three: the brightest channel, 31, becomes 248 rather than 255.
Bgr ConvertSnesColor(std::uint16_t word) {
  return Bgr{static_cast<std::uint8_t>((word >> 10 & 0x1F) << 3), static_cast<std::uint8_t>((word >> 5 & 0x1F) << 3),
             static_cast<std::uint8_t>((word & 0x1F) << 3)};
}

PaletteTable LoadOverworldPalettes(std::span<const std::uint8_t> image) {
  // Four runs of 17 words, starting 7 words apart: each run's 17th word
  // lands in the next run's first entry, which that run overwrites.
  constexpr int kRuns = 4;
  constexpr int kRunWords = 17;
  // The last run starts 42 bytes in and is 34 long, so 76 bytes are needed.
  constexpr std::size_t kEnd = kOverworldPaletteOffset + 14 * (kRuns - 1) + 2 * kRunWords;
  if (image.size() < kEnd) throw RomError("the image is too short to hold the overworld palettes");
  PaletteTable table{};
  for (int r = 0; r < kRuns; ++r) {
    for (int j = 0; j < kRunWords; ++j) {
      const std::size_t at = kOverworldPaletteOffset + 14 * r + 2 * j;
      const auto word = static_cast<std::uint16_t>(image[at] | image[at + 1] << 8);
      // Runs share words: word 7 of run 0 is word 0 of run 1, so entries 71 and 80 get the same
      // colour. Only the last run's 17th word survives, in entry 128.
      table[64 + 16 * r + j] = ConvertSnesColor(word);
    }
  }
  return table;
}

PixelCanvas::PixelCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

void PixelCanvas::Fill(std::uint32_t rgb) { std::fill(pixels_.begin(), pixels_.end(), rgb); }

std::uint32_t EntryColour(const PaletteTable& palettes, int palette, int colourIndex) {
  // Index 0 falls on the entry before the palette's first: palette 3 gives 47, and its indices 1
  // to 7 give 48 to 54.
  const int entry = 16 * (palette & 7) + colourIndex - 1;
  if (entry < 0 || entry >= static_cast<int>(palettes.size())) return 0;
  const Bgr& c = palettes[static_cast<std::size_t>(entry)];
  return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}

namespace {

// SetPixel does not check its coordinates, so clipping is done here; a block partly off the canvas
// still shows the rest.
void PutPixel(PixelCanvas& canvas, int x, int y, std::uint32_t rgb) {
  if (x >= 0 && y >= 0 && x < canvas.Width() && y < canvas.Height()) canvas.SetPixel(x, y, rgb);
}

}  // namespace

void DrawTileEntry(PixelCanvas& canvas, int column, int row, const TileEntry& entry, const GraphicsSet& graphics) {
  const int left = 8 * column;
  const int top = 8 * row;
  // Unpacked tile numbers reach 1023, beyond the sheet. The checker has squares of 2 x 2 pixels,
  // with paper at the top left.
  if (entry.Tile >= kSheetTiles) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        PutPixel(canvas, left + x, top + y, (x / 2 + y / 2) % 2 ? kMissingTileInk : kMissingTilePaper);
    return;
  }
  // A copy, so that mirroring leaves the shared sheet as it is.
  TilePixels tile = graphics.sheet.tiles[entry.Tile];
  if (entry.FlipX) MirrorTileX(tile, tile);
  if (entry.FlipY) MirrorTileY(tile, tile);
  // Index 0 is drawn like the others, so the block hides what was beneath it.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      PutPixel(canvas, left + x, top + y, EntryColour(graphics.palettes, entry.Palette, tile[8 * y + x]));
}

}  // namespace rom
