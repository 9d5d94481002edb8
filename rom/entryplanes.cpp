/*
 * Joins two equally long byte planes into 16-bit entries and splits them again, the constructor
 * refusing planes of unequal size.
 */
#include "rom/entryplanes.h"

#include <stdexcept>
#include <utility>

namespace rom {

EntryPlanes::EntryPlanes(Bytes low, Bytes high) : low_(std::move(low)), high_(std::move(high)) {
  // Compares the members, as the parameters have been moved from.
  if (low_.size() != high_.size()) throw std::invalid_argument("the two planes differ in size");
}

EntryPlanes EntryPlanes::FromTables(const std::vector<LoadedTable>& tables) {
  if (tables.size() != 2) throw std::invalid_argument("a table has a low and a high plane");
  return EntryPlanes(tables[0].entries, tables[1].entries);
}

std::uint16_t EntryPlanes::Word(std::size_t n) const {
  return static_cast<std::uint16_t>(high_.at(n) << 8 | low_.at(n));
}

void EntryPlanes::SetWord(std::size_t n, std::uint16_t word) {
  // A position past the end throws here, before either plane has changed.
  high_.at(n) = static_cast<std::uint8_t>(word >> 8);
  low_.at(n) = static_cast<std::uint8_t>(word & 0xFF);
}

}  // namespace rom
