// A 16-bit tilemap entry (vhopppcc cccccccc) and its two bytes.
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

struct PackedEntry {
  std::uint8_t high = 0;
  std::uint8_t low = 0;
};

TileEntry UnpackTileEntry(std::uint8_t high, std::uint8_t low);
// Priority is never stored; Palette and Tile are confined to their 3 and 10
// bits, so no field spills into its neighbours.
PackedEntry PackTileEntry(const TileEntry& entry);

// The same with both bytes in one word, the high byte in its upper half: the
// form in which entry tables and their undo history keep entries exactly.
TileEntry UnpackTileEntry(std::uint16_t word);
std::uint16_t PackTileEntryWord(const TileEntry& entry);

}  // namespace rom
