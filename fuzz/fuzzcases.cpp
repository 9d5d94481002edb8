/*
 * Turns fuzz input bytes into tables and damaged images, and writes the same forms back out for
 * seeds. For a table, TableFromInput picks a shape and repeats it to the wanted length. An image
 * starts as the const result of BaseImage, so damage goes to a copy: SpotsOf lists offsets in an
 * image, and ApplyPatch changes bytes, size or pointers relative to one of them. The orders of the
 * size list, the spot list and the four tables belong to the input format, because seeds name
 * their entries by number.
 */
#include "fuzz/fuzzcases.h"

#include <algorithm>
#include <array>
#include <map>

#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/freespace.h"
#include "rom/gfxdecompress.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/palette.h"
#include "rom/pointerfields.h"
#include "rom/tilemaprle.h"
#include "testsupport/imagebuilder.h"

namespace fuzz {

namespace {

// One bank past what the pointer fields can address.
constexpr std::int64_t kLargestFuzzImage = rom::kLargestImage + rom::kBankSize;

// Repeats `pattern` until `entries` bytes are filled; zeros without one.
rom::Bytes Cycle(std::span<const std::uint8_t> pattern, std::size_t entries) {
  rom::Bytes table(entries, 0);
  // Without this return the modulo below would divide by zero. RunsFromInput with a count of 0 and
  // an empty rest of the input both end here.
  if (pattern.empty()) return table;
  for (std::size_t i = 0; i < entries; ++i) table[i] = pattern[i % pattern.size()];
  return table;
}

// Bytes 2, 79, 0xFF, 0, 0x01 give eighty 0xFF and one 0x01, an 81-byte pattern for Cycle. A count
// the input cannot back adds single zeros, since used-up input reads as zero.
rom::Bytes RunsFromInput(FuzzInput& in) {
  rom::Bytes expanded;
  const unsigned count = in.Byte();
  for (unsigned r = 0; r < count; ++r) {
    // Read in a statement of its own, so that the length is taken from the input before the value.
    const unsigned length = in.Byte() + 1u;
    expanded.insert(expanded.end(), length, in.Byte());
  }
  return expanded;
}

// The length byte plus one gives 1 to 256 bytes, so this pattern is never empty.
rom::Bytes PatternFromInput(FuzzInput& in) {
  rom::Bytes pattern(in.Byte() + 1u);
  for (std::uint8_t& b : pattern) b = in.Byte();
  return pattern;
}

struct SizeChoice {
  std::int64_t imageSize;
  bool fileHasHeader;
};

// clang-format off
constexpr std::array<SizeChoice, 15> kSizes{{
    {rom::kSize512K, true},    {rom::kSize1M, true},      {rom::kSize2M, true},    {rom::kSize3M, true},
    {rom::kSize512K + 1, true}, {rom::kSize1M - 1, true},  {rom::kSize1M + 1, true}, {rom::kSize2M - 1, true},
    {rom::kSize3M + 1, true},  {600000, true},            {rom::kLargestImage, true}, {kLargestFuzzImage, true},
    {rom::kSize512K, false},   {rom::kSize1M, false},     {rom::kSize2M, false},
}};
// clang-format on

// Entry 0 apart from 0xFF and then 80 of them; runs of 0xFF of 78 to 82,
// runs of 120 and 240; neighbours that never repeat.
testsupport::ImagePlan HardCasesPlan() {
  testsupport::ImagePlan plan;
  const std::vector<std::pair<unsigned, std::uint8_t>> runs{
      {1, 0x01},  {80, 0xFF}, {1, 0x02},  {78, 0xFF},  {3, 0x03},   {79, 0xFF}, {1, 0x04},
      {81, 0xFF}, {1, 0x05},  {82, 0xFF}, {120, 0x06}, {240, 0x07}, {200, 0xFF}};
  rom::Bytes pattern;
  for (const auto& [length, value] : runs) pattern.insert(pattern.end(), length, value);
  // The runs add up to 967 entries and repeat over the whole map, so the closing 200 of 0xFF are
  // followed by the opening 0x01 again.
  plan.mapLow = Cycle(pattern, rom::kMapEntries);
  for (std::size_t i = 0; i < rom::kMapEntries; ++i) plan.mapHigh[i] = static_cast<std::uint8_t>(i % 3 ? 0x20 : 0x24);
  for (std::size_t i = 0; i < rom::kBlockEntries; ++i) {
    plan.blockLow[i] = static_cast<std::uint8_t>(i);
    // Stretches of exactly 120 equal entries: 0 to 119 hold 0x80, 120 to 239 hold 0xFF, and so on.
    plan.blockHigh[i] = static_cast<std::uint8_t>(i / 120 % 2 ? 0xFF : 0x80);
  }
  return plan;
}

testsupport::ImagePlan PlanOf(std::uint8_t variant) {
  switch (variant) {
    case 1: {
      testsupport::ImagePlan plan = testsupport::SamplePlan();
      plan.mapAt = rom::BankStart(17);
      plan.blockAt = rom::BankStart(18);
      return plan;
    }
    case 2: return HardCasesPlan();
    default: return testsupport::SamplePlan();
  }
}

// The largest known size that is not above `size` and still holds the
// variant's data; the image is then cut or padded to `size`.
std::int32_t BuildSize(std::uint8_t variant, std::int64_t size) {
  // A size of 600000 builds at 512 KiB and is padded; one byte under 2 MiB builds at 1 MiB.
  std::int32_t built = rom::kSize512K;
  for (const std::int32_t known : {rom::kSize1M, rom::kSize2M, rom::kSize3M}) {
    if (known <= size) built = known;
  }
  // Variant 1 has its tables at banks 17 and 18, so it is built at 1 MiB or more even when
  // BaseImage then cuts it to 512 KiB.
  return variant == 1 ? std::max(built, rom::kSize1M) : built;
}

// Turns a lookup refused with RomError into a fallback offset; any other exception passes through.
std::int64_t FoundOr(const auto& find, std::int64_t fallback) {
  try {
    return find();
  } catch (const rom::RomError&) {
    return fallback;
  }
}

// Map low, map high, block low, block high: TableAt, the table spots and the repoint patch count
// in this same order.
constexpr std::array<rom::PointerField, 4> kFields{rom::MapLowPointer, rom::MapHighPointer, rom::BlockLowPointer,
                                                   rom::BlockHighPointer};

const rom::TableLayout& TableAt(std::size_t index) {
  const rom::ProgramLayout& layout = index < 2 ? rom::MapLayout() : rom::BlockLayout();
  return layout.tables[index % 2];
}

// Both ends are clamped to the image, so a range from -20 of length 30 fills bytes 0 to 9, and one
// wholly outside changes nothing.
void Fill(rom::Bytes& image, std::int64_t from, std::int64_t length, std::uint8_t value) {
  const auto size = static_cast<std::int64_t>(image.size());
  const std::int64_t begin = std::clamp<std::int64_t>(from, 0, size);
  const std::int64_t end = std::clamp<std::int64_t>(from + length, 0, size);
  std::fill(image.begin() + begin, image.begin() + end, value);
}

// The address takes two bytes, hence the + 1; an earlier resize may have cut the field off.
bool FieldsInside(const rom::Bytes& image, const rom::PointerField& field) {
  const auto size = static_cast<std::int64_t>(image.size());
  return field.bankAt < size && field.addressAt + 1 < size;
}

}  // namespace

rom::Bytes TableFromInput(FuzzInput& in, std::size_t entries) {
  switch (in.Byte() % 4) {
    case kUniform: return rom::Bytes(entries, in.Byte());
    case kPattern: return Cycle(PatternFromInput(in), entries);
    case kRuns: return Cycle(RunsFromInput(in), entries);
    default: return Cycle(in.Rest(), entries);
  }
}

rom::Bytes DescribeUniform(std::uint8_t value) { return {kUniform, value}; }

// The count is a single byte, so at most 255 runs fit. A length of 256 is stored as 255, which
// RunsFromInput turns back.
rom::Bytes DescribeRuns(const std::vector<std::pair<unsigned, std::uint8_t>>& runs) {
  rom::Bytes described{kRuns, static_cast<std::uint8_t>(runs.size())};
  for (const auto& [length, value] : runs) {
    described.push_back(static_cast<std::uint8_t>(length - 1));
    described.push_back(value);
  }
  return described;
}

// Belongs last in an input, because reading it takes everything left; a table read afterwards sees
// zeros and becomes uniform zero.
rom::Bytes DescribeRest(std::span<const std::uint8_t> table) {
  rom::Bytes described{kRest};
  described.insert(described.end(), table.begin(), table.end());
  return described;
}

const BaseCase& BaseImage(std::uint8_t variant, std::uint8_t sizeChoice) {
  static std::map<std::pair<unsigned, unsigned>, BaseCase> built;
  const unsigned v = variant % 3u;
  const unsigned s = sizeChoice % static_cast<unsigned>(kSizes.size());
  // Keyed by the reduced numbers, so variants 0 and 3 share an entry. References handed out
  // earlier stay valid, as inserting into a std::map does not move its elements.
  auto [at, fresh] = built.try_emplace({v, s});
  if (fresh) {
    const SizeChoice size = kSizes[s];
    testsupport::ImagePlan plan = PlanOf(static_cast<std::uint8_t>(v));
    plan.size = BuildSize(static_cast<std::uint8_t>(v), size.imageSize);
    rom::Bytes image = testsupport::BuildImage(plan);
    image.resize(static_cast<std::size_t>(size.imageSize), 0);
    // What reading the file gives: a file without a header gets zeros in
    // front instead of the builder's header bytes.
    at->second.fileHasHeader = size.fileHasHeader;
    rom::ImageOfFileBytes(rom::FileBytesOf(image, size.fileHasHeader), at->second.image);
  }
  return at->second;
}

// Entries stand in the order of enum Spot, 26 in all. A failed lookup still adds its fallback,
// since leaving it out would shift every later index.
std::vector<std::int64_t> SpotsOf(const rom::Bytes& image) {
  std::vector<std::int64_t> spots{rom::kMapBankField,
                                  rom::kMapLowAddressField,
                                  rom::kMapHighAddressField,
                                  rom::kBlockLowBankField,
                                  rom::kBlockLowAddressField,
                                  rom::kBlockHighBankField,
                                  rom::kBlockHighAddressField,
                                  rom::kGraphicsLowTable,
                                  rom::kGraphicsHighTable,
                                  rom::kGraphicsBankTable,
                                  rom::kOverworldPaletteOffset,
                                  rom::kFreeSpaceStart,
                                  static_cast<std::int64_t>(image.size()),
                                  0};
  for (const unsigned file : rom::kOverworldGraphicsFiles) {
    spots.push_back(FoundOr([&] { return rom::GraphicsFileOffset(image, file); }, rom::kGraphicsLowTable));
  }
  std::array<std::int64_t, 4> starts{};
  for (std::size_t t = 0; t < starts.size(); ++t) {
    starts[t] = FoundOr([&] { return rom::ReadPointer(image, kFields[t], "a table"); }, rom::kFreeSpaceStart);
    spots.push_back(starts[t]);
  }
  for (std::size_t t = 0; t < starts.size(); ++t) {
    const rom::RleReading reading = t < 2 ? rom::RleReading::Map : rom::RleReading::Block;
    // A table that cannot be measured uses its start as its end.
    spots.push_back(FoundOr([&] { return rom::MeasureTable(image, TableAt(t), reading).end(); }, starts[t]));
  }
  return spots;
}

void ApplyPatch(rom::Bytes& image, std::span<const std::int64_t> spots, FuzzInput& in) {
  // All six bytes are read whatever the kind, so the next record begins at the right place. The
  // spots are used as passed in and may lie outside an image resized since, which is why the cases
  // below check bounds.
  const std::uint8_t kind = in.Byte();
  const std::int64_t place = spots[in.Byte() % spots.size()] + static_cast<std::int16_t>(in.Word());
  const std::uint8_t value = in.Byte();
  const std::uint8_t extra = in.Byte();
  const auto size = static_cast<std::int64_t>(image.size());
  switch (kind % 4) {
    case kPoke:
      if (place >= 0 && place < size) image[static_cast<std::size_t>(place)] = value;
      break;
    // Bits 2 to 5 of kind are the shift: kind 61 with extra 255 asks for 256 << 15 bytes, and Fill
    // stops at the image's end.
    case kFill: Fill(image, place, std::int64_t{extra + 1} << (kind >> 2 & 15), value); break;
    case kResize:
      // A place before the image's start leaves it empty.
      image.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(place, 0, kLargestFuzzImage)), 0);
      break;
    default: {
      const rom::PointerField field = kFields[value % kFields.size()];
      if (FieldsInside(image, field)) rom::WritePointer(image, field, place);
    }
  }
}

rom::Bytes DescribePatch(const Patch& patch) {
  // Going through unsigned keeps the sign bits: -20 becomes 0xFFEC, written as 0xEC, 0xFF.
  const auto delta = static_cast<std::uint16_t>(patch.delta);
  return {patch.kind,  patch.spot, static_cast<std::uint8_t>(delta & 0xFF), static_cast<std::uint8_t>(delta >> 8),
          patch.value, patch.extra};
}

}  // namespace fuzz
