#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/gfxdecompress.h"
#include "rom/palette.h"
#include "rom/pointerfields.h"
#include "rom/tileentry.h"
#include "rom/tiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Decompressed {
  Bytes output;
  std::uint32_t total;
};

// Decompresses `stream` placed at offset 0 of an image into a buffer that
// starts with `prefix` (the output written so far).
Decompressed Decompress(const Bytes& stream, Bytes prefix = {}, std::size_t bufferSize = 64) {
  Bytes buffer(bufferSize, 0);
  std::copy(prefix.begin(), prefix.end(), buffer.begin());
  // The output span begins at the file's first byte; earlier bytes are the
  // prefix, produced by a first stream.
  Bytes image = stream;
  const auto total = rom::DecompressGraphics(image, 0, std::span(buffer));
  return {buffer, total};
}

Bytes Head(const Bytes& bytes, std::size_t n) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)); }

TEST(GraphicsDecompression, Commands) {
  struct Case {
    std::string name;
    Bytes stream;
    Bytes expected;  // leading output bytes
    std::uint32_t total;
  };
  Bytes copy32 = {0x1F};
  Bytes plain32;
  for (int i = 0; i < 32; ++i) {
    copy32.push_back(static_cast<std::uint8_t>(100 + i));
    plain32.push_back(static_cast<std::uint8_t>(100 + i));
  }
  copy32.push_back(0xFF);
  const std::vector<Case> cases = {
      {"end at once", {0xFF}, {0, 0}, 0},
      {"short direct copy of one", {0x00, 0x41, 0xFF}, {0x41, 0}, 1},
      {"short direct copy of 32", copy32, plain32, 32},
      {"long direct copy of one", {0xE0, 0x00, 0x41, 0xFF}, {0x41, 0}, 1},
      {"word fill, odd length", {0x44, 0x12, 0x34, 0xFF}, {0x12, 0x34, 0x12, 0x34, 0x12, 0}, 5},
      {"increasing fill wraps", {0x63, 0xFE, 0xFF}, {0xFE, 0xFF, 0x00, 0x01, 0}, 4},
      {"overlapping copy repeats",
       {0x01, 0x41, 0x42, 0x85, 0x00, 0x01, 0xFF},
       {0x41, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0},
       8},
      {"command 5 consumes only its header", {0xA3, 0x00, 0x07, 0xFF}, {0x07, 0}, 5},
      {"long command 7 consumes its second byte", {0xFD, 0x00, 0x00, 0x09, 0xFF}, {0x09, 0}, 258},
      {"end of the image ends the stream", {0x03, 1, 2}, {1, 2, 0}, 4},
  };
  for (const auto& c : cases) {
    const auto result = Decompress(c.stream);
    EXPECT_EQ(Head(result.output, c.expected.size()), c.expected) << c.name;
    EXPECT_EQ(result.total, c.total) << c.name;
  }
}

TEST(GraphicsDecompression, LongForms) {
  // 0xE7 0x03: command 1 from bits 2-4, length bits 8-9 from bits 0-1: 772.
  auto fill = Decompress({0xE7, 0x03, 0x5A, 0xFF}, {}, 1024);
  EXPECT_EQ(fill.total, 772u);
  EXPECT_EQ(fill.output[771], 0x5A);
  EXPECT_EQ(fill.output[772], 0x00);

  Bytes stream = {0xE3, 0xFF};
  for (int i = 0; i < 1024; ++i) stream.push_back(static_cast<std::uint8_t>(i * 7));
  stream.push_back(0xFF);
  auto copy = Decompress(stream, {}, 1100);
  EXPECT_EQ(copy.total, 1024u);
  EXPECT_EQ(copy.output[1023], static_cast<std::uint8_t>(1023 * 7));
}

TEST(GraphicsDecompression, CopyOffsetIsBigEndianFromTheFilesOwnStart) {
  // 256 bytes of 0x11, one 0x22, then copy 2 bytes from offset 0x0100.
  Bytes stream = {0xE4, 0xFF, 0x11, 0x00, 0x22, 0x81, 0x01, 0x00, 0xFF};
  auto result = Decompress(stream, {}, 300);
  EXPECT_EQ(result.output[256], 0x22);
  EXPECT_EQ(result.output[257], 0x22) << "offset 0x0100, not 0x0001 (which holds 0x11)";
}

TEST(GraphicsDecompression, NeverLeavesItsBuffers) {
  // Output cut at the end; a copy from beyond the buffer reads zeros; a
  // hostile stream of maximal fills finishes quickly.
  auto cut = Decompress({0xE7, 0xFF, 0x77, 0xFF}, {}, 16);
  EXPECT_EQ(cut.output, Bytes(16, 0x77));
  auto far = Decompress({0x00, 0x09, 0x83, 0xFF, 0x00, 0xFF}, {}, 8);
  EXPECT_EQ(Head(far.output, 6), (Bytes{0x09, 0, 0, 0, 0, 0}));

  Bytes hostile;
  for (int i = 0; i < 300000; ++i) hostile.insert(hostile.end(), {0xE7, 0xFF, 0x01});
  auto big = Decompress(hostile, {}, 64);
  EXPECT_EQ(big.total, 300000u * 1024u);
  EXPECT_EQ(rom::DecompressGraphics(hostile, -5, std::span<std::uint8_t>()), 0u);
  EXPECT_EQ(rom::DecompressGraphics(hostile, 1 << 30, std::span<std::uint8_t>()), 0u);
}

TEST(GraphicsFileOffset, UsesTheThreePointerTables) {
  Bytes image(16000, 0);
  image[rom::kGraphicsLowTable + 8] = 0x34;
  image[rom::kGraphicsHighTable + 8] = 0x92;
  image[rom::kGraphicsBankTable + 8] = 0x05;
  EXPECT_EQ(rom::GraphicsFileOffset(image, 8), 0x29434);
  EXPECT_THROW(rom::GraphicsFileOffset(Bytes(15300, 0), 8), rom::RomError);
}

// The planar 3-bit form of a tile whose colour at (row, col) is `colour`.
Bytes PlanarWithPixel(int row, int column, int colour) {
  Bytes tile(24, 0);
  const auto bit = static_cast<std::uint8_t>(0x80 >> column);
  if (colour & 1) tile[2 * row] |= bit;
  if (colour & 2) tile[2 * row + 1] |= bit;
  if (colour & 4) tile[16 + row] |= bit;
  return tile;
}

TEST(Tiles, DecodeTile3bppPlanes) {
  struct Case {
    int index;  // byte set
    std::uint8_t value;
    int pixel;  // 8 * row + column
    std::uint8_t colour;
  };
  const std::vector<Case> cases = {
      {0, 0x80, 0, 1}, {1, 0x01, 7, 2}, {16, 0x80, 0, 4}, {23, 0x01, 63, 4}, {14, 0x10, 59, 1}};
  for (const auto& c : cases) {
    Bytes planar(48, 0);  // tile 1 of the source
    planar[24 + c.index] = c.value;
    rom::TilePixels tile{};
    rom::DecodeTile3bpp(tile, planar, 1);
    rom::TilePixels expected{};
    expected[c.pixel] = c.colour;
    EXPECT_EQ(tile, expected) << c.index;
  }
  Bytes five(24, 0);
  five[0] = 0x80;
  five[16] = 0x80;
  rom::TilePixels tile{};
  rom::DecodeTile3bpp(tile, five, 0);
  EXPECT_EQ(tile[0], 5);
  EXPECT_EQ(PlanarWithPixel(0, 0, 5), five);
}

// An image whose four overworld graphics files are short streams placed at
// the start of bank 1, each filling its quarter with one fill command and
// then a marker tile, so tile origins are visible.
TEST(Tiles, GraphicsSetTakesOneFilePerQuarter) {
  Bytes image(70000, 0);
  std::int64_t at = rom::BankStart(1);
  const std::array<unsigned, 4> files = rom::kOverworldGraphicsFiles;
  for (std::size_t q = 0; q < 4; ++q) {
    rom::WriteGraphicsFileOffset(image, files[q], at);
    // Tile 72 of each file gets colour q + 1 at its first pixel: skip 72
    // tiles (1728 zero bytes as fills of 1024 and 704), write the tile.
    Bytes stream = {0xE7, 0xFF, 0x00, 0xE6, 0xBF, 0x00};
    const Bytes tile = PlanarWithPixel(0, 0, static_cast<int>(q) + 1);
    stream.push_back(0x17);
    stream.insert(stream.end(), tile.begin(), tile.end());
    // Tile 73 copies 24 bytes from offset 1728: this file's tile 72, since
    // copy offsets count from the file's own quarter.
    stream.insert(stream.end(), {0x97, 0x06, 0xC0, 0xFF});
    std::copy(stream.begin(), stream.end(), image.begin() + at);
    at += static_cast<std::int64_t>(stream.size());
  }
  const rom::TileSheet sheet = rom::LoadTileSheet(image, files);
  for (int q = 0; q < 4; ++q) {
    EXPECT_EQ(sheet.tiles[128 * q + 72][0], q + 1) << "quarter " << q;
    EXPECT_EQ(sheet.tiles[128 * q + 73][0], q + 1) << "quarter " << q;
    EXPECT_EQ(sheet.tiles[128 * q + 71][0], 0);
  }
  // Sheet tile 200 is tile 72 of file 29; tile 256 is tile 0 of file 8.
  EXPECT_EQ(sheet.tiles[200][0], 2);
  EXPECT_EQ(sheet.tiles[256], rom::TilePixels{});
}

TEST(Entries, PackAndUnpack) {
  struct Case {
    std::uint8_t high, low;
    bool flipX, flipY, priority;
    int palette, tile;
    std::uint8_t repackedHigh;
  };
  const std::vector<Case> cases = {
      {0xC7, 0x3A, true, true, false, 1, 826, 0xC7},
      {0x20, 0x05, false, false, true, 0, 5, 0x00},  // priority is never stored
      {0x5D, 0xFF, true, false, false, 7, 511, 0x5D},
      {0xFF, 0xFF, true, true, true, 7, 1023, 0xDF},
  };
  for (const auto& c : cases) {
    const rom::TileEntry e = rom::UnpackTileEntry(c.high, c.low);
    EXPECT_EQ(e.FlipX, c.flipX);
    EXPECT_EQ(e.FlipY, c.flipY);
    EXPECT_EQ(e.Priority, c.priority);
    EXPECT_EQ(e.Palette, c.palette);
    EXPECT_EQ(e.Tile, c.tile);
    const rom::PackedEntry p = rom::PackTileEntry(e);
    EXPECT_EQ(p.high, c.repackedHigh);
    EXPECT_EQ(p.low, c.low);
  }
}

TEST(Entries, PackingConfinesEveryField) {
  rom::TileEntry e;
  e.Palette = 255;  // "-1" typed into the palette box
  e.Tile = 0xFFFF;
  const rom::PackedEntry p = rom::PackTileEntry(e);
  EXPECT_EQ(p.high & 0xE0, 0) << "no spill into the mirror or priority bits";
  EXPECT_EQ((p.high >> 2) & 7, 7);
  rom::TileEntry twelve;
  twelve.Palette = 12;  // unconfined, 12 << 2 would set the priority bit
  EXPECT_EQ(rom::PackTileEntry(twelve).high, 4 << 2);
}

// Every word comes back from its fields exactly; placing drops priority.
TEST(Entries, EntryWordIsTheInverseOfUnpacking) {
  for (std::uint32_t n = 0; n <= 0xFFFF; ++n) {
    const auto word = static_cast<std::uint16_t>(n);
    const rom::TileEntry entry = rom::UnpackTileEntry(word);
    ASSERT_EQ(rom::EntryWord(entry), word) << std::hex << word;
    ASSERT_EQ(rom::PackTileEntryWord(entry), word & ~rom::kPriorityBit) << std::hex << word;
    ASSERT_EQ(rom::TileOfWord(word), entry.Tile);
    ASSERT_EQ(rom::PaletteOfWord(word), entry.Palette);
  }
}

TEST(Palettes, ConvertSnesColor) {
  EXPECT_EQ(rom::ConvertSnesColor(0x7FFF), (rom::Bgr{248, 248, 248}));
  EXPECT_EQ(rom::ConvertSnesColor(0x001F), (rom::Bgr{0, 0, 248}));
  EXPECT_EQ(rom::ConvertSnesColor(0x8000), (rom::Bgr{0, 0, 0}));
  EXPECT_EQ(rom::ConvertSnesColor(0x03E0), (rom::Bgr{0, 248, 0}));
}

TEST(Palettes, OverlappingRunsAndTheOffByOneLookup) {
  Bytes image(0x3700, 0);
  // w(i) = i + 1: every word distinct and readable back from red and green.
  for (int i = 0; i < 40; ++i) image[0x3610 + 2 * i] = static_cast<std::uint8_t>(i + 1);
  const rom::PaletteTable table = rom::LoadOverworldPalettes(image);
  // The index of the word an entry holds, -1 if black.
  auto red = [&](int entry) { return table[entry].red / 8 + 32 * (table[entry].green / 8) - 1; };
  EXPECT_EQ(red(63), -1);
  EXPECT_EQ(red(64), 0);
  EXPECT_EQ(red(79), 15);
  EXPECT_EQ(red(80), 7);
  EXPECT_EQ(red(96), 14);
  EXPECT_EQ(red(127), 36);
  EXPECT_EQ(red(128), 37);
  EXPECT_EQ(red(129), -1);

  // Colour 3 of palette 6 is w(16); colour 0 of palette 5 is w(15); colour 0
  // of palette 4 and of palette 0 are black.
  EXPECT_EQ(rom::EntryColour(table, 6, 3), 17u * 8u << 16);
  EXPECT_EQ(rom::EntryColour(table, 5, 0), 16u * 8u << 16);
  EXPECT_EQ(rom::EntryColour(table, 4, 0), 0u);
  EXPECT_EQ(rom::EntryColour(table, 0, 0), 0u);
  EXPECT_EQ(rom::EntryColour(table, 12, 3), rom::EntryColour(table, 4, 3)) << "palette taken modulo 8";
  EXPECT_THROW(rom::LoadOverworldPalettes(Bytes(0x365B, 0)), rom::RomError);
  EXPECT_NO_THROW(rom::LoadOverworldPalettes(Bytes(0x365C, 0)));
}

// Tiles and palettes in which tile 1 is asymmetric (colour = column + 1 in the
// top row, colour 7 at the bottom-left corner) and every colour of palette
// 4 is distinct.
rom::TilesAndPalettes AsymmetricSet() {
  rom::TilesAndPalettes gfx;
  for (int c = 0; c < 8; ++c) gfx.sheet.tiles[1][c] = static_cast<std::uint8_t>(c);
  gfx.sheet.tiles[1][56] = 7;
  for (int k = 0; k < 8; ++k) gfx.palettes[64 + k] = rom::Bgr{static_cast<std::uint8_t>(k), 10, 20};
  return gfx;
}

rom::TilePixels Drawn(const rom::PixelCanvas& canvas, int left, int top) {
  rom::TilePixels pixels{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels[8 * y + x] = static_cast<std::uint8_t>(canvas.Pixel(left + x, top + y) & 0xFF);
  return pixels;
}

TEST(Drawing, MirrorsAndPlacement) {
  const rom::TilesAndPalettes gfx = AsymmetricSet();
  rom::PixelCanvas canvas(256, 2049);
  rom::TileEntry entry{.Palette = 4, .Tile = 1};
  // Map entry 33 sits at tile column 1, row 1: pixels 8..15.
  rom::DrawTileEntry(canvas, 1, 1, entry, gfx);
  EXPECT_EQ(canvas.Pixel(7, 8), 0u);
  EXPECT_EQ(canvas.Pixel(8, 16), 0u);
  EXPECT_EQ(canvas.Pixel(9, 8), rom::EntryColour(gfx.palettes, 4, 1));
  EXPECT_EQ(canvas.Pixel(15, 8), rom::EntryColour(gfx.palettes, 4, 7));
  EXPECT_EQ(canvas.Pixel(16, 8), 0u);

  entry.FlipX = entry.FlipY = true;
  rom::DrawTileEntry(canvas, 0, 0, entry, gfx);
  entry.FlipX = entry.FlipY = false;
  rom::DrawTileEntry(canvas, 2, 0, entry, gfx);
  const rom::TilePixels turned = Drawn(canvas, 0, 0);
  const rom::TilePixels upright = Drawn(canvas, 16, 0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(turned[63 - i], upright[i]) << "both mirrors turn by 180 degrees";
}

TEST(Drawing, MirroringTwiceAndInPlace) {
  rom::TilePixels tile{};
  for (int i = 0; i < 64; ++i) tile[i] = static_cast<std::uint8_t>(i % 8 * 3 % 8);
  tile[9] = 7;
  for (auto mirror : {&rom::MirrorTileX, &rom::MirrorTileY}) {
    rom::TilePixels once{};
    mirror(once, tile);
    EXPECT_NE(once, tile);
    rom::TilePixels twice = once;
    mirror(twice, twice);
    EXPECT_EQ(twice, tile);
  }
  rom::TilePixels x{};
  rom::MirrorTileX(x, tile);
  EXPECT_EQ(x[8 + 6], 7);
  rom::TilePixels y{};
  rom::MirrorTileY(y, tile);
  EXPECT_EQ(y[48 + 1], 7);
}

TEST(Drawing, MissingTilesShowAPlaceholderAndStayInside) {
  const rom::TilesAndPalettes gfx = AsymmetricSet();
  rom::PixelCanvas canvas(16, 17);
  const rom::TileEntry entry{.Palette = 4, .Tile = 600};
  rom::DrawTileEntry(canvas, 1, 1, entry, gfx);
  EXPECT_EQ(canvas.Pixel(10, 8), rom::kMissingTileInk);
  EXPECT_EQ(canvas.Pixel(8, 8), rom::kMissingTilePaper);
  // Drawing partly or wholly outside a canvas touches nothing outside it.
  rom::DrawTileEntry(canvas, 1, 2, entry, gfx);
  rom::DrawTileEntry(canvas, 5, 5, entry, gfx);
  rom::DrawTileEntry(canvas, -1, 0, entry, gfx);
  EXPECT_EQ(canvas.Pixel(10, 16), rom::kMissingTileInk) << "the part inside is drawn";
  EXPECT_EQ(canvas.Pixel(7, 0), 0u);
}

}  // namespace
