#include "rom/freespace.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rom/address.h"

namespace rom {

namespace {

// The occupied extents that reach into [from, size), cut to it, in order
// and merged where they touch: a short list, whatever the image's size.
std::vector<Extent> Reserved(std::span<const Extent> occupied, std::int64_t from, std::int64_t size) {
  std::vector<Extent> reserved;
  for (const Extent& extent : occupied) {
    const std::int64_t start = std::max(extent.offset, from);
    const std::int64_t end = std::min(extent.end(), size);
    if (start < end) reserved.push_back({start, end - start});
  }
  std::sort(reserved.begin(), reserved.end(), [](const Extent& a, const Extent& b) { return a.offset < b.offset; });
  std::vector<Extent> merged;
  for (const Extent& extent : reserved) {
    if (!merged.empty() && extent.offset <= merged.back().end()) {
      merged.back().length = std::max(merged.back().end(), extent.end()) - merged.back().offset;
    } else {
      merged.push_back(extent);
    }
  }
  return merged;
}

std::uint64_t Word(const std::uint8_t* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// One past the last non-zero byte of [from, to), or `from` when all are
// zero: read backwards 32 and 8 bytes at a time while they are all zero.
std::int64_t EndOfLastNonZero(ByteView image, std::int64_t from, std::int64_t to) {
  const std::uint8_t* bytes = image.data();
  while (to - from >= 32 &&
         (Word(bytes + to - 32) | Word(bytes + to - 24) | Word(bytes + to - 16) | Word(bytes + to - 8)) == 0) {
    to -= 32;
  }
  while (to - from >= 8 && Word(bytes + to - 8) == 0) to -= 8;
  while (to > from && bytes[to - 1] == 0) --to;
  return to;
}

// First offset in [begin, end) at which `length` zero bytes start, or -1.
// A window is checked from its last byte back: a non-zero byte rules out
// every start up to it, so non-zero data is passed over `length` bytes at a
// time, and no byte already known to be zero is read again.
std::int64_t FindZeroRun(ByteView image, std::int64_t begin, std::int64_t end, std::int64_t length) {
  std::int64_t start = begin;
  std::int64_t zerosUntil = begin;  // bytes start..zerosUntil - 1 are zero
  while (end - start >= length) {
    const std::int64_t nonZeroEnd = EndOfLastNonZero(image, zerosUntil, start + length);
    if (nonZeroEnd == zerosUntil) return start;
    zerosUntil = start + length;
    start = nonZeroEnd;
  }
  return -1;
}

}  // namespace

// The first run in file order that lies in one bank and touches no
// occupied byte: each bank from where the search starts is searched in the
// pieces that the reserved extents leave free.
std::int64_t FindFreeSpace(ByteView image, std::size_t length, std::span<const Extent> occupied, std::int64_t from) {
  if (length > static_cast<std::size_t>(kBankSize)) return 0;  // no bank holds it
  // Asking for nothing finds the first free zero byte, as asking for one does.
  const std::int64_t wanted = std::max<std::int64_t>(static_cast<std::int64_t>(length), 1);
  const auto size = static_cast<std::int64_t>(image.size());
  const std::int64_t searchFrom = std::max<std::int64_t>(from, kFreeSpaceStart);
  const std::vector<Extent> reserved = Reserved(occupied, searchFrom, size);
  auto next = reserved.begin();
  for (std::int64_t bank = BankOf(searchFrom); BankStart(bank) < size; ++bank) {
    std::int64_t at = std::max<std::int64_t>(BankStart(bank), searchFrom);
    const std::int64_t bankEnd = std::min(BankStart(bank + 1), size);
    while (at < bankEnd) {
      while (next != reserved.end() && next->end() <= at) ++next;
      const bool reservedAhead = next != reserved.end() && next->offset < bankEnd;
      const std::int64_t pieceEnd = reservedAhead ? std::max(at, next->offset) : bankEnd;
      const std::int64_t found = FindZeroRun(image, at, pieceEnd, wanted);
      if (found >= 0) return found;
      at = reservedAhead ? next->end() : bankEnd;
    }
  }
  return 0;
}

const SizeStep* SizeStepOf(std::int64_t size) {
  for (const SizeStep& step : kSizeSteps) {
    if (step.size == size) return &step;
  }
  return nullptr;
}

bool ExpandRom(Bytes& image) {
  const SizeStep* step = SizeStepOf(static_cast<std::int64_t>(image.size()));
  if (step == nullptr || step->grown == step->size) return false;
  image.resize(static_cast<std::size_t>(step->grown), 0);
  return true;
}

}  // namespace rom
