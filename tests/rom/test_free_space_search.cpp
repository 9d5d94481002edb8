// The free-space search against the first way it was written, byte by byte
// with a mask of occupied bytes: on images full of zero runs of every
// length, some across bank ends, with occupied extents anywhere, searched
// from the start of the free space or from anywhere, both must give the
// same offset for every length asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "rom/address.h"
#include "rom/freespace.h"

namespace rom {
namespace {

std::int64_t ByteByByteSearch(ByteView image, std::size_t length, const std::vector<Extent>& occupied,
                              std::int64_t from) {
  std::vector<bool> busy(image.size(), false);
  const auto size = static_cast<std::int64_t>(image.size());
  for (const Extent& extent : occupied)
    for (std::int64_t i = std::max<std::int64_t>(extent.offset, 0); i < std::min(extent.end(), size); ++i)
      busy[static_cast<std::size_t>(i)] = true;
  std::size_t run = 0;
  std::int64_t runStart = 0;
  std::int64_t position = std::max<std::int64_t>(from, kFreeSpaceStart);
  while (position < size) {
    const std::int64_t here = position++;
    if (image[static_cast<std::size_t>(here)] != 0 || busy[static_cast<std::size_t>(here)]) {
      run = 0;
      continue;
    }
    if (run == 0) runStart = here;
    if (++run < length) continue;
    if (BankOf(runStart) == BankOf(here)) return runStart;
    run = 0;
    position = BankStart(BankOf(here));
  }
  return 0;
}

// std::mt19937's output is the same everywhere, so every run checks the
// same images.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : engine_(seed) {}
  std::int64_t Below(std::int64_t bound) {
    return static_cast<std::int64_t>(engine_() % static_cast<std::uint64_t>(bound));
  }

 private:
  std::mt19937 engine_;
};

// Four banks of free space and a ragged end: zero gaps between short
// stretches of data, and zero runs laid across bank ends. In a ragged image
// some gaps are thousands of bytes long; in a dense one every gap is
// short, so that the runs across bank ends decide.
Bytes RaggedImage(Draw& draw, bool dense) {
  const std::int64_t size = kFreeSpaceStart + 4 * kBankSize + draw.Below(3000);
  Bytes image(static_cast<std::size_t>(size), 0);
  std::fill_n(image.begin(), kFreeSpaceStart - draw.Below(200), 0x5A);
  for (std::int64_t at = kFreeSpaceStart + draw.Below(300); at < size;) {
    for (std::int64_t end = std::min(size, at + 1 + draw.Below(40)); at < end; ++at)
      image[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(1 + draw.Below(255));
    at += dense ? draw.Below(60) : draw.Below(4) == 0 ? draw.Below(6000) : draw.Below(300);
  }
  for (std::int64_t bank = BankOf(kFreeSpaceStart) + 1; BankStart(bank) < size; ++bank) {
    const std::int64_t from = BankStart(bank) - draw.Below(400);
    std::fill(image.begin() + from, image.begin() + std::min(size, from + draw.Below(900)), 0);
  }
  return image;
}

// Lengths that fit a zero run at a bank's end exactly, or by one byte
// too few: the zeros before the end, after it, and all of them.
std::vector<std::size_t> LengthsAtBankEnds(ByteView image) {
  std::vector<std::size_t> lengths;
  const auto size = static_cast<std::int64_t>(image.size());
  for (std::int64_t bank = BankOf(kFreeSpaceStart) + 1; BankStart(bank) < size; ++bank) {
    std::int64_t from = BankStart(bank);
    std::int64_t to = BankStart(bank);
    while (from > kFreeSpaceStart && image[static_cast<std::size_t>(from - 1)] == 0) --from;
    while (to < size && image[static_cast<std::size_t>(to)] == 0) ++to;
    for (const std::int64_t zeros : {BankStart(bank) - from, to - BankStart(bank), to - from}) {
      lengths.push_back(static_cast<std::size_t>(zeros));
      lengths.push_back(static_cast<std::size_t>(zeros + 1));
    }
  }
  return lengths;
}

std::vector<Extent> SomeExtents(Draw& draw, std::int64_t size) {
  std::vector<Extent> extents;
  for (std::int64_t n = draw.Below(5); n > 0; --n) {
    extents.push_back({draw.Below(size + 2000) - 1000, draw.Below(4) == 0 ? draw.Below(20000) : draw.Below(50)});
  }
  return extents;
}

TEST(FindFreeSpace, FindsWhatTheByteByByteSearchFinds) {
  Draw draw(20250101);
  int found = 0;
  for (int image = 0; image < 32; ++image) {
    const Bytes bytes = RaggedImage(draw, image % 2 == 1);
    for (int ask = 0; ask < 12; ++ask) {
      const std::vector<Extent> occupied = SomeExtents(draw, static_cast<std::int64_t>(bytes.size()));
      std::vector<std::size_t> lengths = {0,
                                          1,
                                          static_cast<std::size_t>(draw.Below(100)),
                                          static_cast<std::size_t>(draw.Below(900)),
                                          static_cast<std::size_t>(draw.Below(3000)),
                                          static_cast<std::size_t>(kBankSize + 1 - draw.Below(600))};
      if (ask == 0) {
        const std::vector<std::size_t> atEnds = LengthsAtBankEnds(bytes);
        lengths.insert(lengths.end(), atEnds.begin(), atEnds.end());
      }
      // Every third search starts somewhere inside the image, as the one
      // after a growth starts where the image ended.
      const std::int64_t from =
          ask % 3 == 2 ? draw.Below(static_cast<std::int64_t>(bytes.size()) + 100) : kFreeSpaceStart;
      for (const std::size_t length : lengths) {
        const std::int64_t expected = ByteByByteSearch(bytes, length, occupied, from);
        ASSERT_EQ(FindFreeSpace(bytes, length, occupied, from), expected)
            << "image " << image << ", length " << length << ", " << occupied.size() << " occupied extents, from "
            << from;
        found += expected != 0;
      }
    }
  }
  EXPECT_GT(found, 1500) << "the images should hold room for most lengths asked for";
}

}  // namespace
}  // namespace rom
