#include "rom/tileentry.h"

namespace rom {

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
  packed.high = static_cast<std::uint8_t>((entry.FlipY ? 0x80 : 0) | (entry.FlipX ? 0x40 : 0) |
                                          (entry.Palette & 7) << 2 | (entry.Tile >> 8 & 3));
  return packed;
}

TileEntry UnpackTileEntry(std::uint16_t word) {
  return UnpackTileEntry(static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word));
}

std::uint16_t PackTileEntryWord(const TileEntry& entry) {
  const PackedEntry packed = PackTileEntry(entry);
  return static_cast<std::uint16_t>(packed.high << 8 | packed.low);
}

}  // namespace rom
