// The demo's colours. Colour index k (1..7) of palette p shows word
// 7(p - 4) + k - 1, and index 0 of palettes 5, 6 and 7 borrows words 15, 22
// and 29, so the grass green sits at the same index in every palette that
// borders on grass and the tiles meet without seams.
#include <array>
#include <cstdint>

#include "tools/demo/demoart.h"

namespace demo {
namespace {

struct Rgb {
  int red;
  int green;
  int blue;
};

constexpr std::uint16_t Word(Rgb c) {
  return static_cast<std::uint16_t>((c.blue >> 3) << 10 | (c.green >> 3) << 5 | (c.red >> 3));
}

constexpr Rgb kGrass{56, 128, 48};
constexpr Rgb kDarkGreen{24, 72, 32};
constexpr Rgb kLightSand{224, 200, 144};
constexpr Rgb kTan{184, 144, 96};
constexpr Rgb kBlue{40, 96, 184};

// Colour indices 1..7 of palettes 4, 5, 6 and 7, then words 28..37.
// clang-format off
constexpr std::array<Rgb, 38> kColours{{
    // palette 4: grass, trees, flowers
    kDarkGreen, kGrass, {104, 168, 64}, {168, 200, 88}, {72, 48, 24}, {128, 88, 40}, {240, 216, 96},
    // palette 5: water, foam, beach sand
    {24, 48, 128}, kBlue, {96, 152, 224}, {232, 240, 248}, kLightSand, kTan, kGrass,
    // palette 6: earth, paths, fields
    {88, 56, 32}, {136, 96, 56}, kTan, kLightSand, kGrass, kDarkGreen, kBlue,
    // palette 7: stone, snow, roofs
    {56, 56, 64}, {104, 104, 112}, {160, 160, 168}, {236, 236, 244}, {176, 56, 40}, {104, 32, 24}, kGrass,
    // 28..37: 29 is index 0 of palette 7 (outlines); the rest shows nowhere
    {200, 120, 200}, {24, 24, 32}, {248, 0, 0}, {0, 248, 0}, {0, 0, 248},
    {248, 248, 0}, {0, 248, 248}, {248, 0, 248}, {128, 128, 128}, {248, 248, 248},
}};
// clang-format on

}  // namespace

std::array<std::uint16_t, 38> PaletteWords() {
  std::array<std::uint16_t, 38> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = Word(kColours[i]);
  }
  return words;
}

}  // namespace demo
