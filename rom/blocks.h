// The change table's blocks: entries 2304..3327 as 256 blocks of 2 x 2
// tiles. Block b is entries 2304 + 4b .. 2304 + 4b + 3, its top-left,
// top-right, bottom-left and bottom-right tile; the entries before the
// first block are kept as loaded and never shown. The blocks overview
// shows all of them as a 16 x 16 grid of blocks.
#pragma once

#include <cstddef>
#include <optional>

#include "rom/entrygrid.h"
#include "rom/layout.h"
#include "rom/tiles.h"

namespace rom {

constexpr std::size_t kFirstBlockEntry = 2304;
constexpr int kBlockCount = 256;
constexpr int kBlockTiles = 2;  // tiles a side
constexpr std::size_t kEntriesPerBlock = kBlockTiles * kBlockTiles;
constexpr int kBlockPixels = kBlockTiles * kTilePixels;  // a side
static_assert(kFirstBlockEntry + kEntriesPerBlock * kBlockCount == kBlockEntries);

// The first entry of block `block` (0..255): 2304, 2308, ..., 3324.
constexpr std::size_t BlockStart(int block) {
  return kFirstBlockEntry + kEntriesPerBlock * static_cast<std::size_t>(block);
}
constexpr std::size_t kLastBlockStart = BlockStart(kBlockCount - 1);
// The block as a grid: 2 x 2 cells, stride 2, at the block's first entry.
constexpr EntryGrid BlockGrid(int block) { return {BlockStart(block), kBlockTiles, kBlockTiles, kBlockTiles}; }
// The block an entry belongs to; none for the entries before the blocks
// and past the table.
std::optional<int> BlockOf(std::size_t entry);

// The blocks overview: block b at grid column b % 16, grid row b / 16, so
// 32 x 32 tiles.
constexpr int kBlockGridColumns = 16;
constexpr int kBlockOverviewTiles = kBlockTiles * kBlockGridColumns;

// Where block entry `entry` (2304..3327) lies in the blocks overview, and
// back: tile column 2 (b % 16) + q % 2, tile row 2 (b / 16) + q / 2 for
// entry 2304 + 4b + q. Throw std::out_of_range outside.
GridCell BlockOverviewCell(std::size_t entry);
std::size_t BlockOverviewEntry(GridCell cell);

}  // namespace rom
