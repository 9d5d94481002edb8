/*
 * Builds the one-tile brush and limits edits to the part of the selection that lies inside the
 * grid.
 */
#include "editor/tool.h"

namespace editor {

StampBrush TileBrush(const rom::TileEntry& entry, bool paint2x2) {
  // Side 2 repeats the same word in all four cells.
  const int side = paint2x2 ? 2 : 1;
  const std::uint16_t word = rom::PackTileEntryWord(entry);
  return {rom::Stamp::Filled(word, side, side), QStringLiteral("Place Tile %1").arg(rom::TileOfWord(word)), false};
}

rom::CellRect ToolTarget::editableArea() const {
  const rom::CellRect whole = rom::CellRect::Of(grid());
  const std::optional<rom::CellRect> selected = selection();
  return selected ? selected->Intersected(whole) : whole;
}

}  // namespace editor
