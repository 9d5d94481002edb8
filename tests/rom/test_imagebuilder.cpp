/*
 * Checks the image-building support by undoing its work with the data layer's own readers:
 * compressed graphics are decompressed, planar tiles decoded, and finished images followed through
 * their pointers. The image tests use the compressor and the tile encoder themselves to work out
 * where each piece must lie, so they rely on the earlier groups. Chunks parses compressed streams
 * on its own, which checks their shape without the decompressor. Random input comes from fixed
 * seeds and is the same on each run.
 */
#include "testsupport/imagebuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/freespace.h"
#include "rom/gfxdecompress.h"
#include "rom/palette.h"
#include "rom/pointerfields.h"
#include "rom/tilemaprle.h"
#include "rom/tiles.h"

namespace testsupport {
namespace {

// ---------------------------------------------------------------------------
// Graphics compressor

rom::Bytes Cycle(std::initializer_list<std::uint8_t> unit, std::size_t length) {
  // The unit must not be empty, since its size is the divisor. The last repeat may be cut short:
  // {0x12, 0x34} over 9 bytes ends in 0x12.
  const std::vector<std::uint8_t> pattern(unit);
  rom::Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = pattern[i % pattern.size()];
  return bytes;
}

rom::Bytes Increasing(std::uint8_t first, std::size_t length) {
  rom::Bytes bytes(length);
  // The cast cuts the sum to a byte, so the sequence wraps: 40 bytes from 0xF0 reach 0x00 at index
  // 16 and end at 0x17.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

rom::Bytes RandomBytes(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  rom::Bytes bytes(length);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

rom::Bytes Join(std::initializer_list<rom::Bytes> parts) {
  rom::Bytes joined;
  for (const rom::Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// The generator comes by reference, so successive calls continue one sequence. Three bits per
// pixel allow the colours 0 to 7.
rom::TilePixels RandomTile(std::mt19937& random) {
  rom::TilePixels tile{};
  for (std::uint8_t& pixel : tile) pixel = static_cast<std::uint8_t>(random() % 8);
  return tile;
}

// 128 tiles in planar form, as one graphics file holds them: random tiles,
// or simple ones (stripes and solid colours) that repeat.
rom::Bytes TileFile(unsigned seed, bool simple) {
  std::mt19937 random(seed);
  rom::Bytes file;
  for (int t = 0; t < 128; ++t) {
    rom::TilePixels tile = RandomTile(random);
    if (simple) {
      // Odd rows get colour t % 5 and even rows 0: tile 3 holds 0 in pixels 0 to 7 and 3 in pixels
      // 8 to 15. Tiles repeat after five, and tile 0 is blank.
      for (std::size_t p = 0; p < tile.size(); ++p) tile[p] = static_cast<std::uint8_t>((t % 5) * (p / 8 % 2));
    }
    const auto planar = EncodeTile3bpp(tile);
    file.insert(file.end(), planar.begin(), planar.end());
  }
  return file;
}

struct PlainCase {
  std::string name;
  rom::Bytes plain;
};

// The lengths lie around the limits of a chunk header: a short one counts up to 32 bytes and a
// long one up to 1024, so runs of 33 and 1025 are one past a limit. The run of 0xFF puts the end
// marker's value among the operands. The test of all chunk forms draws on this list too, so
// dropping a case can leave a form unseen.
std::vector<PlainCase> PlainCases() {
  const rom::Bytes block20 = RandomBytes(20, 7);
  const rom::Bytes block100 = RandomBytes(100, 8);
  return {
      {"empty", {}},
      {"one byte", {0x41}},
      {"short run", Cycle({7}, 20)},
      {"run of 33", Cycle({7}, 33)},
      {"run of 0xFF bytes", Cycle({0xFF}, 1024)},
      {"run of 1025", Cycle({0}, 1025)},
      {"run of 3000", Cycle({9}, 3000)},
      {"short word pattern", Cycle({0x12, 0x34}, 9)},
      {"long word pattern of odd length", Cycle({0x12, 0x34}, 301)},
      {"increasing across the wrap", Increasing(0xF0, 40)},
      {"long increasing", Increasing(0, 700)},
      {"short increasing", Increasing(5, 6)},
      {"random", RandomBytes(200, 1)},
      {"random across 1024", RandomBytes(2100, 2)},
      {"short repeated block", Join({block20, RandomBytes(5, 3), block20})},
      {"long repeated block", Join({block100, Cycle({1}, 3), block100})},
      {"period of three", Cycle({1, 2, 3}, 200)},
      {"mixed", Join({RandomBytes(10, 4), Cycle({4}, 40), Increasing(3, 50), Cycle({5, 6}, 60), block20, Cycle({8}, 1),
                      block20, RandomBytes(40, 5)})},
      {"random tiles", TileFile(11, false)},
      {"simple tiles", TileFile(12, true)},
  };
}

struct ChunkForm {
  unsigned command;
  bool isLong;
  bool operator<(const ChunkForm& other) const {
    return std::pair(command, isLong) < std::pair(other.command, other.isLong);
  }
};

// Counts the bytes after a chunk's header, not the bytes it yields: a command 1 chunk of length
// 1024 has one operand byte. The default also takes commands above 4, which Chunks has reported as
// failures by then.
std::size_t OperandBytes(unsigned command, std::size_t length) {
  switch (command) {
    case 0: return length;
    case 1:
    case 3: return 1;
    default: return 2;
  }
}

// The chunks of a stream by command and header form. Fails the test when
// the stream holds anything but chunks of commands 0-4 closed by one 0xFF.
std::vector<ChunkForm> Chunks(const rom::Bytes& stream) {
  std::vector<ChunkForm> chunks;
  std::size_t at = 0;
  // 0xFF ends the stream only where a header is due; among operands it is stepped over. With
  // commands up to 4, a long header is at most 0xF3 and cannot look like the marker.
  while (at < stream.size() && stream[at] != 0xFF) {
    const std::uint8_t header = stream[at];
    // Three set top bits mean the long form, with the command in bits 2 to 4 and a ten-bit length
    // over two bytes. 0xE7 0xFF is command 1 with length 0x3FF + 1 = 1024; the short header 0x26
    // is command 1 with length 6 + 1 = 7.
    const bool isLong = header >= 0xE0;
    const unsigned command = isLong ? (header >> 2 & 7u) : header >> 5;
    const std::size_t length = isLong ? ((header & 3u) << 8 | stream[at + 1]) + 1 : (header & 0x1Fu) + 1;
    EXPECT_LE(command, 4u) << "at " << at;
    chunks.push_back({command, isLong});
    at += (isLong ? 2 : 1) + OperandBytes(command, length);
  }
  EXPECT_EQ(at + 1, stream.size()) << "the end marker must be the stream's last byte, alone";
  return chunks;
}

TEST(CompressGraphics, DecompressesBackToThePlainBytes) {
  for (const PlainCase& c : PlainCases()) {
    SCOPED_TRACE(c.name);
    const rom::Bytes stream = CompressGraphics(c.plain);
    Chunks(stream);
    // Unrelated bytes around the stream, and room in the output past its
    // end, show that decoding stops exactly at the end marker.
    const rom::Bytes image = Join({Cycle({0xAA}, 5), stream, Cycle({0x00}, 16)});
    rom::Bytes output(c.plain.size() + 16, 0xEE);
    // The stream starts at 5, behind the five bytes of 0xAA. For the empty input the total must be
    // 0 and all 16 spare bytes must keep 0xEE.
    const std::uint32_t total = rom::DecompressGraphics(image, 5, output);
    EXPECT_EQ(total, c.plain.size());
    EXPECT_TRUE(std::equal(c.plain.begin(), c.plain.end(), output.begin()));
    EXPECT_TRUE(std::all_of(output.begin() + static_cast<std::ptrdiff_t>(c.plain.size()), output.end(),
                            [](std::uint8_t byte) { return byte == 0xEE; }));
  }
}

TEST(CompressGraphics, UsesEveryCommandInShortAndLongForm) {
  std::set<ChunkForm> seen;
  for (const PlainCase& c : PlainCases()) {
    for (const ChunkForm& form : Chunks(CompressGraphics(c.plain))) seen.insert(form);
  }
  for (unsigned command = 0; command <= 4; ++command) {
    EXPECT_TRUE(seen.count({command, false})) << "short form of command " << command;
    EXPECT_TRUE(seen.count({command, true})) << "long form of command " << command;
  }
}

TEST(CompressGraphics, ShrinksRepetitiveTiles) {
  // These tiles repeat after 5 * 24 = 120 bytes, and the stream must stay below a quarter of the
  // 128 * 24 = 3072 plain bytes, which is 768.
  const rom::Bytes plain = TileFile(12, true);
  EXPECT_LT(CompressGraphics(plain).size(), plain.size() / 4);
}

// ---------------------------------------------------------------------------
// Planar tiles

TEST(EncodeTile3bpp, DecodesBackToTheTile) {
  std::mt19937 random(3);
  std::vector<rom::TilePixels> tiles;
  rom::Bytes planar;
  for (int t = 0; t < 40; ++t) {
    tiles.push_back(RandomTile(random));
    const auto bytes = EncodeTile3bpp(tiles.back());
    planar.insert(planar.end(), bytes.begin(), bytes.end());
  }
  for (int t = 0; t < 40; ++t) {
    rom::TilePixels decoded{};
    rom::DecodeTile3bpp(decoded, planar, t);
    EXPECT_EQ(decoded, tiles[static_cast<std::size_t>(t)]) << "tile " << t;
  }
}

TEST(EncodeTile3bpp, PutsEachPlaneBitInItsByte) {
  struct Case {
    int row;
    int column;
    std::uint8_t colour;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;  // all others are 0
  };
  // Planes 0 and 1 take bytes 2 * row and 2 * row + 1, plane 2 takes byte 16 + row, and column 0
  // is the highest bit. Row 7, column 3 in colour 7 therefore sets 0x80 >> 3 = 0x10 in bytes 14,
  // 15 and 23.
  const std::vector<Case> cases = {
      {0, 0, 5, {{0, 0x80}, {16, 0x80}}},
      {0, 7, 2, {{1, 0x01}}},
      {7, 3, 7, {{14, 0x10}, {15, 0x10}, {23, 0x10}}},
      {4, 6, 1, {{8, 0x02}}},
  };
  for (const Case& c : cases) {
    rom::TilePixels tile{};
    tile[static_cast<std::size_t>(8 * c.row + c.column)] = c.colour;
    std::array<std::uint8_t, 24> expected{};
    for (const auto& [index, value] : c.bytes) expected[index] = value;
    EXPECT_EQ(EncodeTile3bpp(tile), expected) << "row " << c.row << ", column " << c.column;
  }
}

// ---------------------------------------------------------------------------
// Image layout

std::int64_t ReadPointer(const rom::Bytes& image, rom::PointerField field) {
  return rom::ReadPointer(image, field, "test");
}

TEST(BuildImage, PointsTheGameAtEveryPiece) {
  const ImagePlan plan = SamplePlan(rom::kSize1M);
  const rom::Bytes image = BuildImage(plan);
  ASSERT_EQ(image.size(), static_cast<std::size_t>(rom::kSize1M));

  // The four graphics files lie back to back, 128 tiles each, so the place expected for the next
  // one moves on by the compressed size of the one before.
  std::int64_t graphicsAt = plan.graphicsAt;
  for (std::size_t quarter = 0; quarter < 4; ++quarter) {
    EXPECT_EQ(rom::GraphicsFileOffset(image, rom::kOverworldGraphicsFiles[quarter]), graphicsAt);
    rom::Bytes plain;
    for (std::size_t t = 0; t < 128; ++t) {
      const auto planar = EncodeTile3bpp(plan.tiles[128 * quarter + t]);
      plain.insert(plain.end(), planar.begin(), planar.end());
    }
    graphicsAt += static_cast<std::int64_t>(CompressGraphics(plain).size());
  }
  // The map's high stream starts where its low stream ends. The change table's low bytes are
  // stored uncompressed, so its stream always follows after 3328 bytes.
  const auto lowStream = static_cast<std::int64_t>(rom::EncodeRleStream(plan.mapLow).size());
  EXPECT_EQ(ReadPointer(image, rom::MapLowPointer), plan.mapAt);
  EXPECT_EQ(ReadPointer(image, rom::MapHighPointer), plan.mapAt + lowStream);
  EXPECT_EQ(ReadPointer(image, rom::BlockLowPointer), plan.blockAt);
  EXPECT_EQ(ReadPointer(image, rom::BlockHighPointer), plan.blockAt + 3328);
  for (std::size_t i = 0; i < plan.paletteWords.size(); ++i) {
    const std::size_t at = rom::kOverworldPaletteOffset + 2 * i;
    EXPECT_EQ(image[at] | image[at + 1] << 8, plan.paletteWords[i]) << "word " << i;
  }
}

TEST(BuildImage, LeavesFreeSpaceOnlyBeyondTheFirst512K) {
  for (const std::int32_t size : {rom::kSize512K, rom::kSize1M, rom::kSize3M}) {
    SCOPED_TRACE(size);
    ImagePlan plan = SamplePlan(size);
    // Free space is recognised by its zeros, so a filler other than zero shows where the pieces
    // and the unused bytes between them end.
    plan.filler = 0x5C;
    const rom::Bytes image = BuildImage(plan);
    ASSERT_EQ(image.size(), static_cast<std::size_t>(size));
    const auto freeStart = image.begin() + rom::kFreeSpaceStart;
    EXPECT_TRUE(std::all_of(freeStart, image.end(), [](std::uint8_t byte) { return byte == 0; }));
    EXPECT_EQ(image[0], 0x5C);
    EXPECT_EQ(image[rom::kFreeSpaceStart - 1], 0x5C);
    EXPECT_EQ(image[static_cast<std::size_t>(plan.blockAt - 1)], 0x5C);
    // FindFreeSpace answers 0 when it finds no room. At 512 KiB the image ends where free space
    // would begin, which also makes the range of the zero check above empty.
    const std::int64_t expectedFree = size == rom::kSize512K ? 0 : rom::kFreeSpaceStart;
    EXPECT_EQ(rom::FindFreeSpace(image, 100), expectedFree);
  }
}

TEST(BuildImage, RefusesPiecesThatCollideOrDoNotFit) {
  struct Case {
    std::function<void(ImagePlan&)> change;
    std::string reason;
  };
  // Each change is applied to a fresh sample plan and the whole message must match, so where a
  // change breaks several rules, the order of BuildImage's checks matters too.
  const std::vector<Case> cases = {
      {[](ImagePlan& s) { s.graphicsAt = s.mapAt + 40; }, "the graphics files and the map's streams overlap"},
      {[](ImagePlan& s) { s.mapAt = s.blockAt - 100; }, "the map's streams and the change table overlap"},
      {[](ImagePlan& s) { s.blockAt = s.graphicsAt + 1000; }, "the graphics files and the change table overlap"},
      {[](ImagePlan& s) { s.blockAt = rom::kMapLowAddressField - 3000; },
       "the change table and the pointer fields overlap"},
      {[](ImagePlan& s) { s.mapAt = rom::kBlockLowAddressField + 1; },
       "the map's streams and the pointer fields overlap"},
      {[](ImagePlan& s) { s.graphicsAt = rom::kOverworldPaletteOffset + 70; },
       "the graphics files and the palette rows overlap"},
      {[](ImagePlan& s) { s.graphicsAt = rom::kGraphicsBankTable + 40; },
       "the graphics files and the graphics pointer tables overlap"},
      {[](ImagePlan& s) { s.mapAt = 100; }, "the map's streams and the copier header overlap"},
      {[](ImagePlan& s) { s.mapAt = rom::BankStart(10) - 200; }, "across a bank boundary: the map's streams"},
      {[](ImagePlan& s) { s.blockAt = s.size - 3000; }, "outside the image: the change table"},
      {[](ImagePlan& s) { s.graphicsAt = -1; }, "outside the image: the graphics files"},
      {[](ImagePlan& s) { s.size = 150000; }, "outside the image: the pointer fields"},
      {[](ImagePlan& s) { s.mapHigh.resize(8191); }, "the map's high-byte plane must hold 8192 entries"},
      {[](ImagePlan& s) { s.blockLow.resize(3329); }, "the change table's low-byte plane must hold 3328 entries"},
  };
  for (const Case& c : cases) {
    ImagePlan plan = SamplePlan(rom::kSize1M);
    c.change(plan);
    try {
      BuildImage(plan);
      ADD_FAILURE() << "built an image despite: " << c.reason;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), c.reason);
    }
  }
}

TEST(BuildImage, AcceptsPiecesThatJustTouch) {
  ImagePlan plan = SamplePlan(rom::kSize1M);
  // From the start of a bank both streams fit without crossing a boundary. The change table then
  // begins at the first byte after them, which must not count as an overlap.
  plan.mapAt = rom::BankStart(10);
  plan.blockAt = plan.mapAt + static_cast<std::int64_t>(rom::EncodeRleStream(plan.mapLow).size() +
                                                        rom::EncodeRleStream(plan.mapHigh).size());
  const rom::Bytes image = BuildImage(plan);
  EXPECT_EQ(ReadPointer(image, rom::BlockLowPointer), plan.blockAt);
}

}  // namespace
}  // namespace testsupport
