// Test support, never linked into the editors: writes complete synthetic
// images of the target game's layout from tables and tile art made by our
// own code, with the graphics compressed by our own compressor.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/freespace.h"
#include "rom/tiles.h"
#include "testsupport/filebytes.h"

namespace testsupport {

// Compresses plain bytes into the game's graphics format. The choice of
// commands is greedy but uses every kind (direct copy, byte fill, word fill,
// increasing fill, copy from output) in short and long form where the data
// calls for it; the stream ends with 0xFF.
rom::Bytes CompressGraphics(std::span<const std::uint8_t> plain);

// The 24-byte 3-bit planar form of a tile (the inverse of DecodeTile3bpp).
std::array<std::uint8_t, 24> EncodeTile3bpp(const rom::TilePixels& tile);

// Everything an image holds that the editors read.
struct ImagePlan {
  std::int32_t size = rom::kSize512K;
  // Tile art: tiles 0..511 of the overworld set (files 28, 29, 8, 30).
  std::array<rom::TilePixels, rom::kSheetTiles> tiles{};
  // The colour words w(0)..w(37) at 0x3610.
  std::array<std::uint16_t, 38> paletteWords{};
  // The map's planes (8192 each) and the change table's planes (3328 each).
  rom::Bytes mapLow = rom::Bytes(8192, 0);
  rom::Bytes mapHigh = rom::Bytes(8192, 0);
  rom::Bytes blockLow = rom::Bytes(3328, 0);
  rom::Bytes blockHigh = rom::Bytes(3328, 0);
  // Where the data goes (file offsets); all below kFreeSpaceStart by
  // default, like the game's own data, so the free space starts empty.
  // Each starts a bank, so every piece fits in its bank whatever it holds.
  std::int64_t graphicsAt = rom::BankStart(6);
  std::int64_t mapAt = rom::BankStart(10);    // low stream, then the high stream
  std::int64_t blockAt = rom::BankStart(11);  // raw low table, then the high stream
  // Bytes filling the rest of the image below kFreeSpaceStart, so that
  // only the image's own free space is zero.
  std::uint8_t filler = 0xEA;
};

// Writes the whole image: graphics files compressed and pointed at,
// palette words, the map's two streams, the change table's raw low bytes and
// high-byte stream (streams encoded with rom::EncodeRleStream), and the
// pointer fields of both editors. Throws std::invalid_argument when a plane
// has the wrong size, a piece lies outside the image or on another piece, the
// copier header, the palette rows, the graphics pointer tables or the
// pointer fields, or the map's streams would not share one bank.
rom::Bytes BuildImage(const ImagePlan& plan);

// A small sample for tests: random tile art, 38 distinct colour words, and
// planes that mix runs with varied stretches. Every palette 4..7 with every
// mirror combination appears in any 32 consecutive entries of either table.
ImagePlan SamplePlan(std::int32_t size = rom::kSize1M);
// The image of the default sample plan, built once.
const rom::Bytes& SampleImage();

}  // namespace testsupport
