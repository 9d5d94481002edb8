// A compact image for tests: nothing in it means anything, but every field
// an editor reads holds a value that tells its neighbours apart.
#include <cstdint>
#include <random>

#include "rom/layout.h"
#include "rom/tiles.h"
#include "testsupport/imagebuilder.h"

namespace testsupport {
namespace {

// Entry i's high byte: palette, mirrors and tile bits 8-9 each change at a
// different pace, so runs of equal bytes alternate with changing ones.
std::uint8_t SampleHigh(std::size_t i) {
  const auto palette = static_cast<unsigned>(4 + i / 2 % 4);
  const unsigned flipX = i / 8 % 2;
  const unsigned flipY = i / 16 % 2;
  const unsigned tileHigh = i / 32 % 2;
  return static_cast<std::uint8_t>(flipY << 7 | flipX << 6 | palette << 2 | tileHigh);
}

}  // namespace

ImagePlan SamplePlan(std::int32_t size) {
  ImagePlan plan;
  plan.size = size;
  std::mt19937 random(20240611);
  for (rom::TilePixels& tile : plan.tiles) {
    for (std::uint8_t& pixel : tile) pixel = static_cast<std::uint8_t>(random() % 8);
  }
  for (std::size_t i = 0; i < plan.paletteWords.size(); ++i) {
    plan.paletteWords[i] = static_cast<std::uint16_t>(0x7FFF - 0x0361 * i);
  }
  for (std::size_t i = 0; i < rom::kMapEntries; ++i) {
    plan.mapLow[i] = static_cast<std::uint8_t>(i % 96 < 48 ? i / 6 : i * 37);
    plan.mapHigh[i] = SampleHigh(i);
  }
  for (std::size_t i = 0; i < rom::kBlockEntries; ++i) {
    plan.blockLow[i] = static_cast<std::uint8_t>(i * 5 + i / 256);
    plan.blockHigh[i] = SampleHigh(i + 3);
  }
  return plan;
}

const rom::Bytes& SampleImage() {
  static const rom::Bytes image = BuildImage(SamplePlan());
  return image;
}

}  // namespace testsupport
