// One editor's table as the image keeps it: two byte planes, entry n being
// the 16-bit word high[n] << 8 | low[n]. The whole word is kept, priority
// bit included, so a table read and written back loses nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rom/bytes.h"
#include "rom/load.h"
#include "rom/tileentry.h"

namespace rom {

class EntryPlanes {
 public:
  // Both planes must hold the same number of entries.
  EntryPlanes(Bytes low, Bytes high);
  // A load's tables, in layout order: the low plane, then the high plane.
  static EntryPlanes FromTables(const std::vector<LoadedTable>& tables);

  std::size_t Size() const { return low_.size(); }
  std::uint16_t Word(std::size_t n) const;
  void SetWord(std::size_t n, std::uint16_t word);
  TileEntry At(std::size_t n) const { return UnpackTileEntry(high_[n], low_[n]); }
  // The planes in layout order, as a save takes them.
  std::vector<Bytes> Tables() const { return {low_, high_}; }

  bool operator==(const EntryPlanes&) const = default;

 private:
  Bytes low_;
  Bytes high_;
};

}  // namespace rom
