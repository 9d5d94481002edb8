// A 16-bit tilemap entry (vhopppcc cccccccc) and its two bytes. The fields'
// places in the word are named here and nowhere else.
#pragma once

#include <cstdint>

namespace rom {

struct TileEntry {
  bool FlipX = false;
  bool FlipY = false;
  bool Priority = false;
  std::uint8_t Palette = 0;  // 0..7
  std::uint16_t Tile = 0;    // 0..1023; only 0..511 have pixels
};

// The entry word's fields.
constexpr std::uint16_t kFlipYBit = 0x8000;
constexpr std::uint16_t kFlipXBit = 0x4000;
constexpr std::uint16_t kPriorityBit = 0x2000;
constexpr int kPaletteShift = 10;
constexpr int kPalettes = 8;
constexpr std::uint16_t kPaletteBits = (kPalettes - 1) << kPaletteShift;
constexpr std::uint16_t kTileBits = 0x03FF;
// Every tile number an entry can hold; only the first kSheetTiles have pixels.
constexpr int kEntryTileNumbers = kTileBits + 1;

constexpr int TileOfWord(std::uint16_t word) { return word & kTileBits; }
constexpr int PaletteOfWord(std::uint16_t word) { return (word & kPaletteBits) >> kPaletteShift; }

struct PackedEntry {
  std::uint8_t high = 0;
  std::uint8_t low = 0;
};

TileEntry UnpackTileEntry(std::uint8_t high, std::uint8_t low);
// Priority is never stored; Palette and Tile are confined to their 3 and 10
// bits, so no field spills into its neighbours. This is what placing an
// entry stores.
PackedEntry PackTileEntry(const TileEntry& entry);

// The same with both bytes in one word, the high byte in its upper half: the
// form in which entry tables and their undo history keep entries exactly.
TileEntry UnpackTileEntry(std::uint16_t word);
std::uint16_t PackTileEntryWord(const TileEntry& entry);
// The exact inverse of UnpackTileEntry(word): every field, priority included.
std::uint16_t EntryWord(const TileEntry& entry);

}  // namespace rom
