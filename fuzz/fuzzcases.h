// How fuzz inputs describe tables and damaged images, and the writers that
// make seed inputs in the same forms. Reading and writing live side by side
// so that the seeds always speak the targets' language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "fuzz/fuzzinput.h"
#include "rom/bytes.h"

namespace fuzz {

// ---- Tables ----------------------------------------------------------------
// A table is a shape byte and its operands, repeated cyclically until the
// table is full:
//   0 uniform: one value
//   1 pattern: length - 1, then that many bytes
//   2 runs:    count, then count pairs (run length - 1, value)
//   3 rest:    every byte left in the input (zeros when there is none)
enum TableShape : std::uint8_t { kUniform = 0, kPattern = 1, kRuns = 2, kRest = 3 };

rom::Bytes TableFromInput(FuzzInput& in, std::size_t entries);

rom::Bytes DescribeUniform(std::uint8_t value);
rom::Bytes DescribeRuns(const std::vector<std::pair<unsigned, std::uint8_t>>& runs);  // lengths 1..256
rom::Bytes DescribeRest(std::span<const std::uint8_t> table);

// ---- Images ----------------------------------------------------------------
// An image is chosen by a variant byte and a size byte:
//   variants: 0 the sample image, 1 the sample with both editors' tables in
//   free space, 2 plain art with tables full of the codec's hard cases;
//   sizes: the four known sizes and odd sizes next to them, the largest
//   image the pointer fields can address and one bank more (the image is
//   cut or padded with zeros to the size), and the first three known sizes
//   again as files without a copier header.
// The image is what the data layer makes of the file (a file without a
// header gets one in memory).
struct BaseCase {
  rom::Bytes image;
  bool fileHasHeader = true;
};
const BaseCase& BaseImage(std::uint8_t variant, std::uint8_t sizeChoice);

// Offsets worth damaging in an image: the pointer fields of both editors,
// the graphics pointer tables and files, the start and end of every table
// that can be found, the palette rows, the free space and the image's end.
std::vector<std::int64_t> SpotsOf(const rom::Bytes& image);

// A patch record is six bytes: kind, spot, delta (16-bit little-endian,
// signed), value, extra. The place is spots[spot % count] + delta. Kinds
// (low two bits):
//   0 poke:    the byte at the place becomes value
//   1 fill:    (extra + 1) << (kind >> 2 & 15) bytes from the place become value
//   2 resize:  the image is cut or padded with zeros to end at the place
//              (never beyond one bank more than the largest image)
//   3 repoint: pointer field value % 4 (map low, map high, change table low,
//              change table high) is made to point at the place
enum PatchKind : std::uint8_t { kPoke = 0, kFill = 1, kResize = 2, kRepoint = 3 };

struct Patch {
  std::uint8_t kind = kPoke;
  std::uint8_t spot = 0;
  std::int16_t delta = 0;
  std::uint8_t value = 0;
  std::uint8_t extra = 0;
};

void ApplyPatch(rom::Bytes& image, std::span<const std::int64_t> spots, FuzzInput& in);
rom::Bytes DescribePatch(const Patch& patch);

// Indices into SpotsOf's list, for writing seeds.
enum Spot : std::uint8_t {
  kSpotMapBank,
  kSpotMapLowAddress,
  kSpotMapHighAddress,
  kSpotBlockLowBank,
  kSpotBlockLowAddress,
  kSpotBlockHighBank,
  kSpotBlockHighAddress,
  kSpotGraphicsLowTable,
  kSpotGraphicsHighTable,
  kSpotGraphicsBankTable,
  kSpotPalettes,
  kSpotFreeSpace,
  kSpotImageEnd,
  kSpotHeader,
  kSpotGraphicsFiles,                         // four: files 28, 29, 8, 30
  kSpotTableStarts = kSpotGraphicsFiles + 4,  // four: map low, map high, change table low, high
  kSpotTableEnds = kSpotTableStarts + 4,      // four, in the same order
  kSpotCount = kSpotTableEnds + 4
};

}  // namespace fuzz
