// The free-space search over images whose free-space area holds no run long
// enough, so that every byte of it is searched, against a plain search of
// the same bytes with memchr and memcmp.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/datalayer_pairs.h"
#include "bench/fixtures.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/tilemaprle.h"

namespace bench {

namespace {

enum class Filling { NonZero, ShortRuns };

struct SearchCase {
  rom::Bytes image;
  std::size_t length = 0;             // what a save of the demo map asks for
  std::vector<rom::Extent> occupied;  // what that save keeps clear of
  std::vector<std::uint8_t> zeros;    // `length` zero bytes for memcmp
};

std::size_t MapSaveLength() {
  const testsupport::ImagePlan plan = DemoPlanOfSize(rom::kSize1M);
  return rom::EncodeRleStream(plan.mapLow).size() + rom::EncodeRleStream(plan.mapHigh).size();
}

// The change table and its pointer fields, which a map save must not touch.
std::vector<rom::Extent> BlockEditorData(rom::ByteView image) {
  const rom::ProgramLayout& layout = rom::BlockLayout();
  std::vector<rom::Extent> extents;
  for (const rom::TableLayout& table : layout.tables) {
    extents.push_back(rom::MeasureTable(image, table, layout.reading));
    extents.push_back({table.pointer.bankAt, 1});
    extents.push_back({table.pointer.addressAt, 2});
  }
  return extents;
}

// Everything from the start of free space on: non-zero bytes, or runs of
// zeros one byte shorter than the search asks for, each ended by a
// non-zero byte.
void Fill(rom::Bytes& image, Filling filling, std::size_t length) {
  for (std::size_t i = rom::kFreeSpaceStart; i < image.size(); ++i) {
    const std::size_t k = i - rom::kFreeSpaceStart;
    const bool zero = filling == Filling::ShortRuns && k % length != length - 1;
    image[i] = zero ? 0 : static_cast<std::uint8_t>(1 + k % 251);
  }
}

// The plain search: memchr finds the next zero, memcmp compares the window
// starting there with zeros, and a window that differs is left behind up
// to its last non-zero byte. No banks, nothing reserved.
const std::uint8_t* PlainZeroRun(const std::uint8_t* begin, const std::uint8_t* end, const SearchCase& c) {
  const std::size_t length = c.length;
  const std::uint8_t* at = begin;
  while (static_cast<std::size_t>(end - at) >= length) {
    at = static_cast<const std::uint8_t*>(std::memchr(at, 0, static_cast<std::size_t>(end - at) - length + 1));
    if (at == nullptr || std::memcmp(at, c.zeros.data(), length) == 0) return at;
    const std::uint8_t* last = at + length - 1;
    while (*last == 0) --last;
    at = last + 1;
  }
  return nullptr;
}

std::shared_ptr<const SearchCase> MakeCase(std::int32_t size, Filling filling) {
  auto c = std::make_shared<SearchCase>();
  c->image = DemoImage(size);
  c->length = MapSaveLength();
  c->occupied = BlockEditorData(c->image);
  c->zeros.assign(c->length, 0);
  Fill(c->image, filling, c->length);
  const std::uint8_t* data = c->image.data();
  if (rom::FindFreeSpace(c->image, c->length, c->occupied) != 0 ||
      PlainZeroRun(data + rom::kFreeSpaceStart, data + c->image.size(), *c) != nullptr) {
    throw std::logic_error("a free-space image for the benchmarks holds room after all");
  }
  return c;
}

Pair SearchPair(std::int32_t size, Filling filling) {
  const auto c = MakeCase(size, filling);
  const char* what = filling == Filling::NonZero ? "_nonzero" : "_short_runs";
  return Pair{"free_space_" + SizeName(size) + what,
              [c](benchmark::State& state) {
                for (auto _ : state) benchmark::DoNotOptimize(rom::FindFreeSpace(c->image, c->length, c->occupied));
              },
              [c](benchmark::State& state) {
                const std::uint8_t* data = c->image.data();
                for (auto _ : state) {
                  benchmark::DoNotOptimize(PlainZeroRun(data + rom::kFreeSpaceStart, data + c->image.size(), *c));
                }
              }};
}

}  // namespace

// A 512 KiB image ends where free space would begin: there is nothing to
// search, so only the three larger sizes are measured.
std::vector<Pair> FreeSpacePairs() {
  std::vector<Pair> pairs;
  for (const Filling filling : {Filling::NonZero, Filling::ShortRuns}) {
    for (const std::int32_t size : kImageSizes) {
      if (size > rom::kFreeSpaceStart) pairs.push_back(SearchPair(size, filling));
    }
  }
  return pairs;
}

}  // namespace bench
