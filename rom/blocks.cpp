/*
 * Converts between entries of the change table and cells of the blocks overview by splitting each
 * into a block and a tile within it.
 */
#include "rom/blocks.h"

#include <stdexcept>

namespace rom {

std::optional<int> BlockOf(std::size_t entry) {
  if (entry < kFirstBlockEntry || entry >= kBlockEntries) return std::nullopt;
  return static_cast<int>((entry - kFirstBlockEntry) / kEntriesPerBlock);
}

GridCell BlockOverviewCell(std::size_t entry) {
  const std::optional<int> block = BlockOf(entry);
  if (!block) throw std::out_of_range("not a block entry");
  const GridCell inBlock = *BlockGrid(*block).CellOf(entry);
  // Entry 2373 is tile 1 of block 17: column 2 * 1 + 1 = 3, row 2 * 1 + 0 = 2.
  return {kBlockTiles * (*block % kBlockGridColumns) + inBlock.column,
          kBlockTiles * (*block / kBlockGridColumns) + inBlock.row};
}

std::size_t BlockOverviewEntry(GridCell cell) {
  if (cell.column < 0 || cell.row < 0 || cell.column >= kBlockOverviewTiles || cell.row >= kBlockOverviewTiles) {
    throw std::out_of_range("not a cell of the blocks overview");
  }
  // The division must come first: row 3 gives 3 / 2 * 16 = 16, the start of the second row of
  // blocks.
  const int block = cell.row / kBlockTiles * kBlockGridColumns + cell.column / kBlockTiles;
  return BlockGrid(block).PositionOf({cell.column % kBlockTiles, cell.row % kBlockTiles});
}

}  // namespace rom
