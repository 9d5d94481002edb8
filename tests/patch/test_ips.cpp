// IPS patches: the records the maker chooses (runs, shared records, the
// largest record, growth, truncation, the offset that reads as the end
// marker) as an independent applier reads them, and every refusal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace std::string_literals;

#include "patch/ips.h"
#include "referencepatcher.h"
#include "rom/bytes.h"

namespace {

using ::testing::HasSubstr;

// Checks the program's IPS maker and applier from both sides. Checked makes a patch, applies it
// with the reference applier and with patch::ApplyIps, and returns the records the former listed;
// Records writes them as a line to compare. A case therefore fails for a wrong result and also for
// a right one reached through other records. The refusal tests look for the message of a
// rom::RomError. As three big-endian bytes, this offset spells EOF.
constexpr std::size_t kEndMarker = 0x454F46;

rom::Bytes Text(const std::string& text) { return rom::Bytes(text.begin(), text.end()); }

// Setting the lowest bit makes each byte odd as well. Noise therefore differs everywhere from a
// fill of 0x22, and past the end of the source from the zeros that growth leaves, so a changed
// stretch has no accidental gaps.
rom::Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  rom::Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random() | 1);  // never zero
  return bytes;
}

// Makes the patch and checks it with the independent applier.
reference::IpsResult Checked(const rom::Bytes& source, const rom::Bytes& target) {
  const rom::Bytes ips = patch::CreateIps(source, target);
  reference::IpsResult result = reference::ApplyIps(ips, source);
  EXPECT_EQ(result.error, "");
  EXPECT_TRUE(result.target == target) << "the independent applier's result differs";
  EXPECT_EQ(patch::ApplyIps(ips, source, 1 << 24), target);
  return result;
}

// Writes "offset+size " for a literal record and "offset*count " for a run, each with a closing
// space, then "cut size" without one. Expected strings need that space; a patch without records or
// cut gives an empty string.
std::string Records(const reference::IpsResult& result) {
  std::string text;
  for (const reference::IpsRecord& record : result.records) {
    text += std::to_string(record.offset) + (record.run ? "*" : "+") + std::to_string(record.size) + " ";
  }
  if (result.truncatedTo) text += "cut " + std::to_string(*result.truncatedTo);
  return text;
}

TEST(IpsCreate, ChoosesRecordsAsTheFormatRewardsThem) {
  const rom::Bytes base(4096, 0x11);
  // The size is set before the copy, which does not grow the target: at plus the number of bytes
  // must stay within size.
  const auto with = [&](std::size_t at, const rom::Bytes& bytes, std::size_t size = 4096) {
    rom::Bytes target = base;
    target.resize(size, 0);
    std::copy(bytes.begin(), bytes.end(), target.begin() + static_cast<std::ptrdiff_t>(at));
    return target;
  };
  rom::Bytes twoChanges = with(100, Text("ab"));
  twoChanges[106] = 'c';  // four unchanged bytes apart: one record
  rom::Bytes farChanges = with(100, Text("ab"));
  farChanges[107] = 'c';  // five apart: a record costs no more than the gap
  rom::Bytes runAmid = with(200, Text("xyz"));
  std::fill_n(runAmid.begin() + 203, 14, 'R');
  runAmid[217] = 'w';
  rom::Bytes shortRunAmid = runAmid;
  shortRunAmid[216] = 'v';  // 13: cheaper spelt out
  // A literal record costs 5 bytes plus its data, a run 8. Joining across four unchanged bytes
  // takes 5 + 7 = 12 against 7 + 6 = 13; across five it is 13 either way, and the records stay
  // apart. Fourteen R apart take 8 + 8 + 6 = 22 against 23 in one record; with thirteen both ways
  // take 23 and one record is expected. Growth needs its last byte written, even a zero, because
  // the format holds no size to grow to.
  const struct {
    const char* what;
    rom::Bytes target;
    const char* records;
  } cases[] = {
      {"one change", with(10, Text("Q")), "10+1 "},
      {"changes sharing a record", twoChanges, "100+7 "},
      {"changes apart", farChanges, "100+2 107+1 "},
      {"a run alone", with(300, rom::Bytes(4, 'Z')), "300*4 "},
      {"a shorter run alone", with(300, rom::Bytes(3, 'Z')), "300+3 "},
      {"a run amid changes", runAmid, "200+3 203*14 217+1 "},
      {"a shorter run amid changes", shortRunAmid, "200+18 "},
      {"a run at the end", with(400, Text("abEEEEEEEEE")), "400+2 402*9 "},
      {"the largest record", with(0, RandomBytes(70000, 4), 70000), "0+65535 65535+4465 "},
      {"the longest run", with(0, rom::Bytes(70000, 'L'), 70000), "0*65535 65535*4465 "},
      {"shrunk", rom::Bytes(base.begin(), base.begin() + 1000), "cut 1000"},
      {"grown with zeros", with(0, {}, 9000), "8999+1 "},
      {"grown with a change and zeros", with(5000, Text("g"), 9000), "5000+1 8999+1 "},
      {"grown by a change at its end", with(8999, Text("g"), 9000), "8999+1 "},
      {"unchanged", base, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Records(Checked(base, c.target)), c.records) << c.what;
}

// A record at 0x454F46 would read as the end marker: it starts a byte
// earlier, whether it is a single change, a run, or the second part of a
// record longer than the largest.
TEST(IpsCreate, NoRecordStartsWhereItWouldReadAsTheEnd) {
  const rom::Bytes base(kEndMarker + 80000, 0x22);
  rom::Bytes single = base;
  single[kEndMarker] = 1;
  rom::Bytes run = base;
  std::fill_n(run.begin() + kEndMarker, 100, 7);
  rom::Bytes longStretch = base;
  const rom::Bytes noise = RandomBytes(70000, 5);
  // Starting 65535 bytes before the marker, a first record of full size would end right where the
  // second may not begin. It has to stop at 65534, which leaves 70000 - 65534 = 4466 bytes from
  // 4542277 on.
  std::copy(noise.begin(), noise.end(), longStretch.begin() + kEndMarker - 65535);
  rom::Bytes grown(kEndMarker + 1, 0x22);
  std::fill(grown.begin() + 100, grown.end(), 0x00);
  const rom::Bytes shortBase(100, 0x22);
  // The marker is 4542278, so records start at 4542277 and rewrite an unchanged byte. A run cannot
  // take in that different byte: a literal of two covers it and the first 7, and the run holds the
  // other 99. The files are held by reference and must outlive the loop.
  const struct {
    const char* what;
    const rom::Bytes& source;
    const rom::Bytes& target;
    const char* records;
  } cases[] = {
      {"a change", base, single, "4542277+2 "},
      {"a run", base, run, "4542277+2 4542279*99 "},
      {"a long stretch", base, longStretch, "4476743+65534 4542277+4466 "},
      {"growth ending there", shortBase, grown, "4542277+2 "},
  };
  for (const auto& c : cases) {
    const reference::IpsResult result = Checked(c.source, c.target);
    EXPECT_EQ(Records(result), c.records) << c.what;
  }
}

TEST(IpsCreate, RefusesChangesPastWhatItsOffsetsReach) {
  // Both files reach 10 bytes past the limit, which shows that equal bytes out there are accepted;
  // only a change counts.
  const rom::Bytes source(patch::kIpsAddressable + 10, 0);
  rom::Bytes target = source;
  target[patch::kIpsAddressable - 1] = 1;
  EXPECT_NO_THROW(patch::CreateIps(source, target)) << "the last byte it reaches";
  target[patch::kIpsAddressable] = 1;
  EXPECT_THROW(
      {
        try {
          patch::CreateIps(source, target);
        } catch (const rom::RomError& error) {
          // The message is checked here and the exception then rethrown, since EXPECT_THROW has to
          // see it leave the block.
          EXPECT_THAT(error.what(), HasSubstr("past 16 MiB, which an IPS patch cannot address; a BPS patch can"));
          throw;
        }
      },
      rom::RomError);
}

TEST(IpsApply, WritesRecordsRunsAndGrowthAndCutsToTheGivenSize) {
  const rom::Bytes base = Text("abcdef");
  // The run at 8 starts two bytes past the end of the 6-byte base, so 6 and 7 become zeros. The s
  // suffix keeps the zero bytes, where a plain literal would end at the first.
  const rom::Bytes records = Text("PATCH\x00\x00\x01\x00\x02XY\x00\x00\x08\x00\x00\x00\x03zEOF"s);
  EXPECT_EQ(patch::ApplyIps(records, base, 100), Text("aXYdef\0\0zzz"s));
  const rom::Bytes cut = Text("PATCH\x00\x00\x00\x00\x01QEOF\x00\x00\x03"s);
  EXPECT_EQ(patch::ApplyIps(cut, base, 100), Text("Qbc"));
}

TEST(IpsApply, RefusesWhatIsNoPatchOrIsCutShortOrReachesTooFar) {
  const rom::Bytes base = Text("abcdef");
  // With a limit of 100, offset 99 plus 2 bytes reaches 101, and 16 plus a run of 96 reaches 112.
  // Messages count records from 1. Two bytes after the end marker are too few for a size, which
  // takes three. The literal before "abc" is split because \x09 would otherwise take those letters
  // as hex digits.
  const struct {
    const char* what;
    std::string patch;
    const char* message;
  } cases[] = {
      {"no patch", "PATCX\x00\x00\x01\x00\x01QEOF"s, "not an IPS patch"},
      {"no end marker", "PATCH\x00\x00\x01\x00\x01Q"s, "cut short: it ends before its end marker"},
      {"a header cut short", "PATCH\x00\x00\x01\x00"s, "cut short: its record 1 ends after the file"},
      {"bytes cut short",
       "PATCH\x00\x00\x01\x00\x01Q\x00\x00\x02\x00\x09"
       "abc"s,
       "its record 2 ends after the file"},
      {"a run cut short", "PATCH\x00\x00\x01\x00\x00\x00"s, "its record 1 ends after the file"},
      {"a record too far", "PATCH\x00\x00\x63\x00\x02QQEOF"s,
       "the patch's record 1 writes up to byte 101, past the largest image (100 bytes)"},
      {"a run too far", "PATCH\x00\x00\x10\x00\x00\x00\x60QEOF"s, "writes up to byte 112"},
      {"a size too large", "PATCH\x45OF\x00\x00\x65"s, "sets the size to 101 bytes"},
      {"more after the end", "PATCHEOF\x00\x00"s, "holds 2 bytes after its end marker"},
  };
  for (const auto& c : cases) {
    try {
      patch::ApplyIps(Text(c.patch), base, 100);
      // Reached only if nothing was thrown; without it, a patch wrongly accepted would pass
      // unnoticed.
      ADD_FAILURE() << c.what << ": applied";
    } catch (const rom::RomError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.what;
    }
  }
}

}  // namespace
