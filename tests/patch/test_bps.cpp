// BPS patches: the variable-length numbers at the boundaries of their
// forms, every action as the applier carries it out, what the maker chooses
// for the changes a save makes, and every damage the applier refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>

#include "patch/bps.h"
#include "patch/varint.h"
#include "referencepatcher.h"
#include "rom/bytes.h"

namespace {

using ::testing::HasSubstr;

// Pits the program's BPS code against the reference one in both directions. Patches put together
// with reference::BpsWriter go through patch::ReadBpsFacts and then patch::ApplyBps, which takes
// the facts the first call returned; patches from patch::CreateBps go through reference::ApplyBps.
// Refusals arrive as rom::RomError, which ErrorOf turns into text the tests can search. Random
// input comes from fixed seeds, so a failure repeats on the next run.
rom::Bytes Text(const std::string& text) { return rom::Bytes(text.begin(), text.end()); }

// The standard fixes the sequence std::mt19937 gives for a seed, and the cast keeps its low 8
// bits. Equal seeds give equal bytes, so files meant to be unrelated need different seeds.
rom::Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  rom::Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Reading the header and applying share one try, so a refusal from either comes back as its
// message. A patch that applies gives "no error", which holds none of the expected messages and so
// fails its case.
std::string ErrorOf(const rom::Bytes& patch, const rom::Bytes& source, std::uint64_t largest = 1 << 20) {
  try {
    patch::ApplyBps(patch, patch::ReadBpsFacts(patch, largest), source);
  } catch (const rom::RomError& error) {
    return error.what();
  }
  return "no error";
}

// The top bit marks the last byte, and each longer form starts where the shorter one stops, so no
// number has two spellings. Two bytes cover 128 to 16511: 0x7F, 0xFF is 127 + 128 + 127 * 128 =
// 16511.
TEST(VariableLengthNumbers, EachHasOneFormAndTheFormsMeetAtTheirBoundaries) {
  const struct {
    std::uint64_t number;
    rom::Bytes bytes;
  } cases[] = {
      {0, {0x80}},
      {127, {0xFF}},
      {128, {0x00, 0x80}},
      {16511, {0x7F, 0xFF}},
      {16512, {0x00, 0x00, 0x80}},
      {2113663, {0x7F, 0x7F, 0xFF}},
      {2113664, {0x00, 0x00, 0x00, 0x80}},
  };
  for (const auto& c : cases) {
    rom::Bytes written;
    patch::AppendNumber(written, c.number);
    EXPECT_EQ(written, c.bytes) << c.number;
    EXPECT_EQ(patch::NumberLength(c.number), c.bytes.size()) << c.number;
    std::size_t at = 0;
    EXPECT_EQ(patch::ReadNumber(c.bytes, at), c.number);
    EXPECT_EQ(at, c.bytes.size());
  }
  rom::Bytes largest;
  patch::AppendNumber(largest, UINT64_MAX);
  std::size_t at = 0;
  EXPECT_EQ(patch::ReadNumber(largest, at), UINT64_MAX);

  // A number whose last byte never comes, and one too large for 64 bits.
  at = 0;
  EXPECT_EQ(patch::ReadNumber(rom::Bytes{0x00, 0x7F}, at), std::nullopt);
  at = 0;
  EXPECT_EQ(patch::ReadNumber(rom::Bytes(10, 0x7F), at), std::nullopt);
  // UINT64_MAX takes ten bytes and ends in 0x80, a digit of 0. The smallest ten-byte number is
  // already above 2^63, so even a digit of 1 in the tenth place, worth 2^63, would pass 64 bits.
  // With 0xFF the number does end, and only its size can give it away.
  rom::Bytes tooLarge = largest;
  tooLarge[tooLarge.size() - 1] = 0xFF;
  at = 0;
  EXPECT_EQ(patch::ReadNumber(tooLarge, at), std::nullopt);
}

// Every action, the copies moving their cursors both ways, and target
// copies that overlap what they write (a run of one byte, a repeated pair).
TEST(BpsApply, CarriesOutEveryAction) {
  const rom::Bytes source = Text("0123456789abcdef");
  const rom::Bytes target = Text("0123XYabc01XYYYYYYpqpqpqp");
  reference::BpsWriter writer(source.size(), target.size(), "<m/>");
  writer.SourceRead(4);           // 0123
  writer.TargetRead(Text("XY"));  // XY
  // An offset counts from where the last copy from the same file stopped; the two kinds of read
  // move neither cursor. The source cursor goes to 10, is 13 after three bytes, and -13 takes it
  // to 0. The target cursor goes to 4, is 6 after two bytes, 6 + 6 = 12, 17 after five bytes, then
  // 17 + 1 = 18.
  writer.SourceCopy(10, 3);       // abc, from 10
  writer.SourceCopy(-13, 2);      // 01, from 0
  writer.TargetCopy(4, 2);        // XY, from 4
  writer.TargetCopy(6, 5);        // YYYYY, from 12: one byte behind
  writer.TargetRead(Text("pq"));  // pq
  writer.TargetCopy(1, 5);        // pqpqp, from 18: two bytes behind
  const rom::Bytes bps = writer.Finish(reference::Crc32(source), reference::Crc32(target));
  // The reference applier confirms the hand-written actions first, so a slip in them stops the
  // test here and is not taken for the program's.
  ASSERT_EQ(reference::ApplyBps(bps, source).target, target) << "the test's own patch";

  const patch::BpsFacts facts = patch::ReadBpsFacts(bps, 1 << 20);
  EXPECT_EQ(facts.sourceSize, source.size());
  EXPECT_EQ(facts.targetSize, target.size());
  EXPECT_EQ(facts.metadata, "<m/>");
  EXPECT_EQ(patch::ApplyBps(bps, facts, source), target);
}

// What a save does to an image: most bytes stay, a table moves into free
// space with a few entries changed, its old place is zeroed, a pointer
// changes and the image grows. The patch copies all of that and spells out
// only the new entries.
TEST(BpsCreate, CopiesWhatMovedAndSpellsOutOnlyWhatIsNew) {
  rom::Bytes source = RandomBytes(96 * 1024, 1);
  std::fill(source.begin() + 64 * 1024, source.end(), 0);  // free space
  rom::Bytes target = source;
  const std::size_t table = 20000;
  const std::size_t tableSize = 3000;
  std::copy_n(source.begin() + table, tableSize, target.begin() + 70000);
  std::fill_n(target.begin() + table, tableSize, 0);
  // An xor with a value other than 0 is certain to change the byte. All four lie in the moved
  // table, 70000 to 72999, and break its copy into stretches.
  for (const std::size_t edit : {70100, 71000, 71001, 72500}) target[edit] ^= 0x5A;
  target[300] = 0x12;  // the pointer
  target.resize(128 * 1024, 0);
  target.insert(target.end(), 5000, 0xEE);  // a run nothing holds

  const rom::Bytes bps = patch::CreateBps(source, target, "");
  const reference::BpsResult checked = reference::ApplyBps(bps, source);
  ASSERT_EQ(checked.error, "");
  ASSERT_EQ(checked.target, target);
  // Magic, checksums and header take 4 + 12 + 3 + 3 + 1 = 23 bytes, as both sizes are above 16511
  // and need three bytes. At most 56 are left for the actions, while the table alone spelt out
  // would take 3000.
  EXPECT_LT(bps.size(), 80u) << "the changes themselves take a few dozen bytes";
  std::set<int> kinds;
  for (const reference::BpsAction& action : checked.actions) kinds.insert(action.kind);
  EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3}));
}

TEST(BpsCreate, SpellsOutWhatNoCopyGivesAndHandlesEmptyFiles) {
  const rom::Bytes noise = RandomBytes(5000, 2);
  const struct {
    rom::Bytes source;
    rom::Bytes target;
  } cases[] = {
      {{}, {}}, {{}, noise}, {noise, {}}, {noise, noise}, {RandomBytes(5000, 3), noise},
  };
  for (const auto& c : cases) {
    const rom::Bytes bps = patch::CreateBps(c.source, c.target, "meta");
    const reference::BpsResult checked = reference::ApplyBps(bps, c.source);
    EXPECT_EQ(checked.error, "") << c.source.size() << " -> " << c.target.size();
    EXPECT_EQ(checked.target, c.target);
    EXPECT_EQ(checked.metadata, "meta");
    // For 5000 bytes the frame is 16 bytes of magic and checksums, 5 of sizes, 4 of metadata and 3
    // for one literal's action: 28 in all, so 40 leaves little room for wasted actions.
    EXPECT_LE(bps.size(), c.target.size() + 40) << "never much more than the target spelt out";
  }
}

TEST(BpsApply, RefusesEveryDamage) {
  const rom::Bytes source = Text("abcdefgh");
  const std::uint32_t sourceCrc = reference::Crc32(source);
  const auto patchOf = [&](std::uint64_t targetSize, const std::function<void(reference::BpsWriter&)>& actions,
                           const rom::Bytes& target, std::uint32_t spoil = 0) {
    // The source size is the true one, 8, but targetSize and the bytes behind the target's
    // checksum are given separately and may disagree. A spoil of 1 flips the lowest bit of the
    // patch's own checksum.
    reference::BpsWriter writer(source.size(), targetSize);
    actions(writer);
    return writer.Finish(sourceCrc, reference::Crc32(target), spoil);
  };
  const rom::Bytes abcd = Text("abcd");
  rom::Bytes headerCutShort = Text("BPS1");
  // None of these four bytes has the top bit, so the first number is still open where the twelve
  // checksum bytes begin.
  headerCutShort.insert(headerCutShort.end(), 4, 0x00);
  headerCutShort.insert(headerCutShort.end(), 12, 0x00);
  // A right checksum, stored low byte first, keeps the patch from being refused for that instead
  // of for its header.
  const std::uint32_t crc = reference::Crc32(headerCutShort.data(), headerCutShort.size() - 4);
  for (int i = 0; i < 4; ++i) headerCutShort[headerCutShort.size() - 4 + i] = static_cast<std::uint8_t>(crc >> 8 * i);
  rom::Bytes metadataTooLong = Text("BPS1");
  metadataTooLong.insert(metadataTooLong.end(), {0x88, 0x84, 0x90});  // sizes 8, 4, metadata 16
  metadataTooLong.insert(metadataTooLong.end(), 12, 0x00);
  const std::uint32_t crc2 = reference::Crc32(metadataTooLong.data(), metadataTooLong.size() - 4);
  for (int i = 0; i < 4; ++i)
    metadataTooLong[metadataTooLong.size() - 4 + i] = static_cast<std::uint8_t>(crc2 >> 8 * i);

  // Most cases break one rule by a small margin. SourceCopy(6, 4) would read up to 10 of 8 source
  // bytes; TargetCopy(1, 3) after one byte starts exactly at the output, where nothing is written
  // yet; Action(1, 4) promises four literal bytes and Number(0) supplies one; Action(2, 2) lacks
  // its offset. In "the result" the actions make abcd while the checksum is that of abce.
  const struct {
    const char* what;
    rom::Bytes patch;
    const char* message;
  } cases[] = {
      {"its own checksum",
       patchOf(
           4, [](auto& w) { w.SourceRead(4); }, abcd, 1),
       "damaged patch: its own CRC32 says"},
      {"too short", Text("BPS1\x80\x80\x80"), "too short"},
      {"a size never ends", headerCutShort, "its header ends inside the source's size"},
      {"metadata", metadataTooLong, "its metadata runs past its end"},
      {"past the target",
       patchOf(
           2, [](auto& w) { w.SourceRead(4); }, abcd),
       "writes past the end of the target"},
      {"past the source",
       patchOf(
           10, [](auto& w) { w.SourceRead(10); }, abcd),
       "reads past the end of the source"},
      {"before the source",
       patchOf(
           4, [](auto& w) { w.SourceCopy(-1, 4); }, abcd),
       "a copy from the source starts outside it"},
      {"beyond the source",
       patchOf(
           4, [](auto& w) { w.SourceCopy(6, 4); }, abcd),
       "a copy from the source runs past its end"},
      {"nothing written",
       patchOf(
           4, [](auto& w) { w.TargetCopy(0, 4); }, abcd),
       "a copy from the target starts where nothing is written yet"},
      {"ahead of the output",
       patchOf(
           4, [](auto& w) { w.SourceRead(1), w.TargetCopy(1, 3); }, abcd),
       "where nothing is written yet"},
      {"literal cut short",
       patchOf(
           4, [](auto& w) { w.Action(1, 4), w.Number(0); }, abcd),
       "its bytes end inside an action"},
      {"an action cut short",
       patchOf(
           4, [](auto& w) { w.SourceRead(2), w.Action(2, 2); }, abcd),
       "an action is cut short"},
      {"too few bytes",
       patchOf(
           6, [](auto& w) { w.SourceRead(4); }, abcd),
       "its actions make 4 bytes of the 6 bytes"},
      {"the result",
       patchOf(
           4, [](auto& w) { w.SourceRead(4); }, Text("abce")),
       "the result's CRC32 is ed82cd11, not the"},
      {"too large", patchOf((1 << 20) + 1, [](auto& w) { w.SourceRead(4); }, abcd),
       "the patch would make 1,048,577 bytes, more than the largest image (1,048,576 bytes)"},
  };
  for (const auto& c : cases) EXPECT_THAT(ErrorOf(c.patch, source), HasSubstr(c.message)) << c.what;
}

}  // namespace
