// The overworld palettes: colour words read from the image into a table of
// 16 rows of 16 colours, and the colour a pixel of a tile takes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace rom {

struct Bgr {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  bool operator==(const Bgr&) const = default;
};

// 16 rows of 16 colours.
using PaletteTable = std::array<Bgr, 256>;

// BGR555 word (bits 0-4 red, 5-9 green, 10-14 blue) to 8-bit channels.
Bgr ConvertSnesColor(std::uint16_t word);

constexpr std::int32_t kOverworldPaletteOffset = 0x3610;
// One past the last byte the palette rows are read from.
constexpr std::int32_t kOverworldPaletteEnd = kOverworldPaletteOffset + 2 * (3 * 7 + 17);
// Reads the four overlapping runs of 17 colour words into entries 64..128.
// Throws RomError when the rows lie past the end of the image.
PaletteTable LoadOverworldPalettes(std::span<const std::uint8_t> image);

// Colour (0x00RRGGBB) of colour index k in palette p: palette entry
// 16p + k - 1; index 0 of palette 0 (which would be entry -1) is black. The
// palette is taken modulo 8.
std::uint32_t EntryColour(const PaletteTable& palettes, int palette, int colourIndex);

// A bright colour for marking cells over pictures drawn with `palettes`:
// of a few, the one farthest from all their colours. None of them can be a
// palette colour (each has a channel at 0xFF, and a 5-bit channel becomes
// at most 0xF8), nor the missing tiles' ink.
std::uint32_t MarkColour(const PaletteTable& palettes);

// The colours of colour indices 0..7 in one palette: what drawing a tile
// looks up for each of its pixels.
using TileColours = std::array<std::uint32_t, 8>;
TileColours PaletteColours(const PaletteTable& palettes, int palette);

}  // namespace rom
