/*
 * Keeps a table's entries split over two byte planes of equal length, and compares two such
 * tables. Changes are found in two passes: the differing positions first, then the words at each.
 */
#include "rom/entrytable.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace rom {

EntryTable::EntryTable(std::size_t entries) : low_(entries, 0), high_(entries, 0) {}

EntryTable::EntryTable(Bytes low, Bytes high) : low_(std::move(low)), high_(std::move(high)) {
  if (low_.size() != high_.size()) throw std::invalid_argument("the two planes of an entry table differ in size");
}

EntryTable EntryTable::FromLoaded(const std::vector<LoadedTable>& tables) {
  if (tables.size() != 2) throw std::invalid_argument("an entry table is made of two loaded planes");
  return EntryTable(tables[0].entries, tables[1].entries);
}

std::uint16_t EntryTable::At(std::size_t n) const { return static_cast<std::uint16_t>(high_.at(n) << 8 | low_.at(n)); }

void EntryTable::Set(std::size_t n, std::uint16_t word) {
  // The checked access comes first, so a bad position throws with both bytes untouched.
  high_.at(n) = static_cast<std::uint8_t>(word >> 8);
  low_.at(n) = static_cast<std::uint8_t>(word);
}

std::vector<std::size_t> DifferingEntries(const EntryTable& a, const EntryTable& b, std::size_t first,
                                          std::size_t end) {
  std::vector<std::size_t> positions;
  // Cut to the shorter table, which keeps the unchecked reads below in range: sizes 4 and 6 with
  // end 10 compare entries up to 3, and the longer table's extra entries go unreported.
  end = std::min({end, a.Size(), b.Size()});
  for (std::size_t n = first; n < end; ++n) {
    if (a.Low()[n] != b.Low()[n] || a.High()[n] != b.High()[n]) positions.push_back(n);
  }
  return positions;
}

// Positions come back below both sizes, so At does not throw here.
std::vector<EntryChange> ChangesBetween(const EntryTable& before, const EntryTable& after, std::size_t first,
                                        std::size_t end) {
  std::vector<EntryChange> changes;
  for (const std::size_t n : DifferingEntries(before, after, first, end))
    changes.push_back({n, before.At(n), after.At(n)});
  return changes;
}

}  // namespace rom
