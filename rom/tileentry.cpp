/*
 * Converts tilemap entries between separate fields and the packed word; the two-byte forms go
 * through the word forms, so both agree on the layout.
 */
#include "rom/tileentry.h"

namespace rom {

TileEntry UnpackTileEntry(std::uint16_t word) {
  TileEntry entry;
  entry.FlipY = (word & kFlipYBit) != 0;
  entry.FlipX = (word & kFlipXBit) != 0;
  entry.Priority = (word & kPriorityBit) != 0;
  entry.Palette = static_cast<std::uint8_t>(PaletteOfWord(word));
  entry.Tile = static_cast<std::uint16_t>(TileOfWord(word));
  return entry;
}

TileEntry UnpackTileEntry(std::uint8_t high, std::uint8_t low) {
  return UnpackTileEntry(static_cast<std::uint16_t>(high << 8 | low));
}

std::uint16_t EntryWord(const TileEntry& entry) {
  // The masks keep oversized fields in place: a Palette of 9 gives 9 << 10 = 0x2400, whose
  // priority bit is cut off to leave 0x0400, palette 1.
  return static_cast<std::uint16_t>((entry.FlipY ? kFlipYBit : 0) | (entry.FlipX ? kFlipXBit : 0) |
                                    (entry.Priority ? kPriorityBit : 0) |
                                    ((entry.Palette << kPaletteShift) & kPaletteBits) | (entry.Tile & kTileBits));
}

std::uint16_t PackTileEntryWord(const TileEntry& entry) {
  // Drops the priority flag whatever the entry says: 0xE005 becomes 0xC005.
  return static_cast<std::uint16_t>(EntryWord(entry) & ~kPriorityBit);
}

PackedEntry PackTileEntry(const TileEntry& entry) {
  const std::uint16_t word = PackTileEntryWord(entry);
  return {static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
}

}  // namespace rom
