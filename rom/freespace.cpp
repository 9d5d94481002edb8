#include "rom/freespace.h"

#include <algorithm>
#include <vector>

#include "rom/address.h"

namespace rom {

namespace {

// Byte i is true when an occupied extent covers image byte i.
std::vector<bool> OccupiedMask(std::size_t size, std::span<const Extent> occupied) {
  std::vector<bool> mask(size, false);
  const auto limit = static_cast<std::int64_t>(size);
  for (const Extent& extent : occupied) {
    const std::int64_t from = std::max<std::int64_t>(extent.offset, 0);
    const std::int64_t to = std::min(extent.end(), limit);
    for (std::int64_t i = from; i < to; ++i) mask[static_cast<std::size_t>(i)] = true;
  }
  return mask;
}

}  // namespace

std::int64_t FindFreeSpace(ByteView image, std::size_t length, std::span<const Extent> occupied) {
  const std::vector<bool> busy = OccupiedMask(image.size(), occupied);
  const auto size = static_cast<std::int64_t>(image.size());
  std::size_t run = 0;
  std::int64_t runStart = 0;
  std::int64_t position = kFreeSpaceStart;
  while (position < size) {
    const std::int64_t here = position++;
    const auto index = static_cast<std::size_t>(here);
    if (image[index] != 0 || busy[index]) {
      run = 0;
      continue;
    }
    if (run == 0) runStart = here;
    if (++run < length) continue;
    if (BankOf(runStart) == BankOf(here)) return runStart;
    // The run crosses into the next bank: the zeros at that bank's start
    // may still hold a whole run, so they are counted again.
    run = 0;
    position = BankStart(BankOf(here));
  }
  return 0;
}

bool ExpandRom(Bytes& image) {
  std::size_t grown = 0;
  switch (image.size()) {
    case kSize512K: grown = kSize1M; break;
    case kSize1M: grown = kSize2M; break;
    case kSize2M: grown = kSize3M; break;
    default: return false;
  }
  image.resize(grown, 0);
  return true;
}

}  // namespace rom
