// The save sequence on a damaged image: SaveTablesInImage either refuses with
// a RomError and leaves the image as it was, or the saving editor reads its
// tables back exactly from where the pointer fields can name them (below
// bank $100), the other editor's tables that could be read before read back
// the same, no byte changed outside the saver's old tables, its pointer
// fields and the place its new tables went to, and the image of a file
// without a copier header still makes such a file. A refusal never says
// that the saver's own tables would not read back.
//
// Input: image variant and size (fuzz/fuzzcases.h), the saving editor
// (low bit: map or change table), a patch count (modulo 17) and as many
// patch records, then one table description per table the editor saves.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "fuzz/fuzzcases.h"
#include "fuzz/fuzzinput.h"
#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/freespace.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/pointerfields.h"
#include "rom/save.h"
#include "rom/tilemaprle.h"

namespace {

using Tables = std::vector<rom::Bytes>;

std::optional<Tables> TryRead(rom::ByteView image, const rom::ProgramLayout& layout) {
  try {
    Tables entries;
    for (rom::LoadedTable& table : rom::ReadTables(image, layout)) entries.push_back(std::move(table.entries));
    return entries;
  } catch (const rom::RomError&) {
    return std::nullopt;
  }
}

// Where the saver's old table lies: a table that runs past the end of the
// image occupies everything up to the end.
rom::Extent OldExtent(rom::ByteView image, const rom::TableLayout& table, rom::RleReading reading) {
  const std::int64_t offset = rom::ReadPointer(image, table.pointer, table.name);
  try {
    return rom::MeasureTable(image, table, reading);
  } catch (const rom::RomError&) {
    return {offset, static_cast<std::int64_t>(image.size()) - offset};
  }
}

// An image grows by one step at most: 512 KiB to 1 MiB to 2 MiB to 3 MiB.
std::size_t GrownSize(std::size_t size) {
  constexpr std::array<std::size_t, 4> kSteps{rom::kSize512K, rom::kSize1M, rom::kSize2M, rom::kSize3M};
  for (std::size_t s = 0; s + 1 < kSteps.size(); ++s) {
    if (size == kSteps[s]) return kSteps[s + 1];
  }
  return size;
}

void Allow(std::vector<bool>& allowed, std::int64_t from, std::int64_t length) {
  const auto size = static_cast<std::int64_t>(allowed.size());
  for (std::int64_t i = std::max<std::int64_t>(from, 0); i < std::min(from + length, size); ++i) {
    allowed[static_cast<std::size_t>(i)] = true;
  }
}

std::vector<bool> MayChange(rom::ByteView before, rom::ByteView after, const rom::ProgramLayout& saving) {
  std::vector<bool> allowed(before.size(), false);
  for (const rom::TableLayout& table : saving.tables) {
    const rom::Extent old = OldExtent(before, table, saving.reading);
    Allow(allowed, old.offset, old.length);
    Allow(allowed, table.pointer.bankAt, 1);
    Allow(allowed, table.pointer.addressAt, 2);
  }
  for (const rom::LoadedTable& table : rom::ReadTables(after, saving)) {
    Allow(allowed, table.offset, static_cast<std::int64_t>(table.consumedBytes));
  }
  return allowed;
}

void CheckSaved(const rom::Bytes& before, const rom::Bytes& after, const rom::ProgramLayout& saving,
                const rom::ProgramLayout& other, const Tables& saved, const std::optional<Tables>& otherBefore) {
  const std::optional<Tables> readBack = TryRead(after, saving);
  FUZZ_REQUIRE(readBack.has_value());
  FUZZ_REQUIRE(*readBack == saved);
  if (otherBefore) FUZZ_REQUIRE(TryRead(after, other) == otherBefore);

  FUZZ_REQUIRE(after.size() == before.size() || after.size() == GrownSize(before.size()));
  for (const rom::LoadedTable& table : rom::ReadTables(after, saving)) {
    FUZZ_REQUIRE(table.offset + static_cast<std::int64_t>(table.consumedBytes) <= rom::kLargestImage);
  }
  const std::vector<bool> allowed = MayChange(before, after, saving);
  // Whole blocks first: comparing byte by byte under the sanitizers would
  // cost more than the save itself.
  constexpr std::size_t kBlock = 4096;
  for (std::size_t from = 0; from < before.size(); from += kBlock) {
    const std::size_t length = std::min(kBlock, before.size() - from);
    if (std::memcmp(before.data() + from, after.data() + from, length) == 0) continue;
    for (std::size_t i = from; i < from + length; ++i) {
      FUZZ_REQUIRE(before[i] == after[i] || (allowed[i] && i >= rom::kHeaderSize));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(std::span(data, size));
  const std::uint8_t variant = in.Byte();
  // Kept between runs: refilling a buffer of a few megabytes is far cheaper
  // than mapping fresh pages for it every time.
  static rom::Bytes image;
  static rom::Bytes saved;
  const fuzz::BaseCase& base = fuzz::BaseImage(variant, in.Byte());
  image.assign(base.image.begin(), base.image.end());
  const bool mapSaves = in.Byte() % 2 == 0;
  const rom::ProgramLayout& saving = mapSaves ? rom::MapLayout() : rom::BlockLayout();
  const rom::ProgramLayout& other = mapSaves ? rom::BlockLayout() : rom::MapLayout();

  const std::vector<std::int64_t> spots = fuzz::SpotsOf(image);
  for (unsigned p = in.Byte() % 17u; p > 0; --p) fuzz::ApplyPatch(image, spots, in);
  Tables tables;
  for (const rom::TableLayout& table : saving.tables) tables.push_back(fuzz::TableFromInput(in, table.entries));

  const std::optional<Tables> otherBefore = TryRead(image, other);
  saved = image;
  try {
    rom::SaveTablesInImage(saved, saving, tables);
  } catch (const rom::RomError& error) {
    FUZZ_REQUIRE(saved == image);
    FUZZ_REQUIRE(std::strstr(error.what(), "would not read back as saved") == nullptr);
    return 0;
  }
  CheckSaved(image, saved, saving, other, tables, otherBefore);
  if (!base.fileHasHeader && !rom::HasCopierHeader(static_cast<std::int64_t>(image.size()) - rom::kHeaderSize)) {
    FUZZ_REQUIRE(!rom::HasCopierHeader(static_cast<std::int64_t>(rom::FileBytesOf(saved, false).size())));
  }
  return 0;
}
