// One editor's table of tilemap entries, kept as the two byte planes the
// image stores (entry n is high[n], low[n]), read and written a whole entry
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rom/bytes.h"
#include "rom/load.h"

namespace rom {

class EntryTable {
 public:
  // `entries` zero entries.
  explicit EntryTable(std::size_t entries = 0);
  // Throws std::invalid_argument when the planes differ in size.
  EntryTable(Bytes low, Bytes high);
  // The tables of a load, low-byte plane first as both editors' layouts
  // keep them.
  static EntryTable FromLoaded(const std::vector<LoadedTable>& tables);

  std::size_t Size() const { return low_.size(); }
  // Entry n as a word, high byte in the upper half (PackTileEntryWord).
  // Throws std::out_of_range past the end, like Set.
  std::uint16_t At(std::size_t n) const;
  void Set(std::size_t n, std::uint16_t word);

  const Bytes& Low() const { return low_; }
  const Bytes& High() const { return high_; }
  // What a save writes: the planes in the layouts' order.
  std::vector<Bytes> ToTables() const { return {low_, high_}; }

  bool operator==(const EntryTable&) const = default;

 private:
  Bytes low_;
  Bytes high_;
};

// The positions in [first, end) where two tables hold different entries,
// in order.
std::vector<std::size_t> DifferingEntries(const EntryTable& a, const EntryTable& b, std::size_t first, std::size_t end);

// One entry's edit: the word it held and the word it holds.
struct EntryChange {
  std::size_t position = 0;
  std::uint16_t before = 0;
  std::uint16_t after = 0;
};

// The entries in [first, end) that differ from `before` to `after`, as
// changes, in order.
std::vector<EntryChange> ChangesBetween(const EntryTable& before, const EntryTable& after, std::size_t first,
                                        std::size_t end);

}  // namespace rom
