/*
 * Checks the run-length coding of tile tables from both ends: the encoder against exact streams
 * and sizes, the decoder on handmade streams, and the two joined in round trips. A command byte c
 * below 0x80 is followed by c + 1 literal bytes; from 0x81 to 0xFE it repeats the next byte c -
 * 0x7F times, so 0x81 means two copies. The size of the table passed in tells the decoder when to
 * stop, since encoded streams carry no end marker.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rom/tilemaprle.h"

namespace {

using rom::DecodeRleStream;
using rom::EncodeRleStream;
using rom::RleReading;
using Bytes = std::vector<std::uint8_t>;

// The parentheses choose count copies of value; braces would ask for a list of two elements.
Bytes Repeat(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A table whose neighbours all differ.
Bytes Alternating(std::size_t count) {
  Bytes out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(i % 2 ? 0x55 : 0xAA);
  return out;
}

TEST(RleEncode, WritesTheExpectedCommands) {
  struct Case {
    std::string name;
    Bytes table;
    Bytes stream;
  };
  // A command covers at most 120 entries here, so 121 equal bytes leave one over, written as a
  // literal, and 122 leave two, enough for a repeat. 200 copies of 0xFF leave 80 after the first
  // run, and that rest is again split as 79 + 1.
  const std::vector<Case> cases = {
      {"literal then repeat then literal", {1, 2, 3, 3, 4}, {0x01, 1, 2, 0x81, 3, 0x00, 4}},
      {"single byte", {9}, {0x00, 9}},
      {"121 equal bytes start afresh", Repeat(121, 7), {0xF7, 7, 0x00, 7}},
      {"122 equal bytes", Repeat(122, 7), {0xF7, 7, 0x81, 7}},
      // A table ending right after a full run of 120 needs no trailing byte.
      {"ends after a run of 120", Concat({{5}, Repeat(120, 7)}), {0x00, 5, 0xF7, 7}},
      {"ends after a literal of 120", Alternating(120), Concat({{0x77}, Alternating(120)})},
      // 80 copies of 0xFF would be the end marker: written as 79 + 1.
      {"80 x 0xFF after a byte", Concat({{1}, Repeat(80, 0xFF), {2}}), {0x00, 1, 0xCE, 0xFF, 0x00, 0xFF, 0x00, 2}},
      {"80 x 0xFF at the start", Repeat(80, 0xFF), {0xCE, 0xFF, 0x00, 0xFF}},
      {"200 x 0xFF after a byte", Concat({{1}, Repeat(200, 0xFF)}), {0x00, 1, 0xF7, 0xFF, 0xCE, 0xFF, 0x00, 0xFF}},
      {"80 x 0xFE is an ordinary repeat", Concat({{1}, Repeat(80, 0xFE)}), {0x00, 1, 0xCF, 0xFE}},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeRleStream(c.table), c.stream) << c.name;
}

TEST(RleEncode, StreamSizesAtTheExtremes) {
  struct Case {
    Bytes table;
    std::size_t size;
  };
  const std::vector<Case> cases = {
      {Repeat(8192, 0x42), 138},  // 68 x (F7 v), then 9F v
      {Repeat(3328, 0x42), 56},   // 27 x (F7 v), then D7 v
      {Alternating(8192), 8261},  // literals of 120
      {Alternating(3328), 3356},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeRleStream(c.table).size(), c.size) << c.table.size();
  const Bytes all = EncodeRleStream(Repeat(8192, 0x42));
  // The next to last byte is the final repeat's command: 8192 - 68 x 120 leaves 32 copies, and
  // 0x7F + 32 is 0x9F.
  EXPECT_EQ(all[all.size() - 2], 0x9F);
}

TEST(RleEncode, RoundTripsWithBothReadings) {
  // x y y x y y ... is the worst case for the encoder's size.
  Bytes worst(8192);
  for (std::size_t i = 0; i < worst.size(); ++i) worst[i] = i % 3 == 0 ? 1 : 2;
  const std::vector<Bytes> tables = {
      worst,
      Repeat(8192, 0xFF),
      Concat({{0}, Repeat(80, 0xFF), {3}, Repeat(8110, 0)}),
      Concat({Alternating(4000), Repeat(192, 0xFF), Alternating(4000)}),
      Concat({Repeat(3207, 0), {9}, Repeat(120, 4)}),
  };
  for (const auto& table : tables) {
    const Bytes stream = EncodeRleStream(table);
    // The bound is 4/3 of the table, rounded up: x y y takes 00 x 81 y, four bytes for three. For
    // 8192 entries that is 10,923.
    EXPECT_LE(stream.size(), (4 * table.size() + 2) / 3);
    for (RleReading reading : {RleReading::Map, RleReading::Block}) {
      // 0xEE occurs in none of the tables, so an entry the decoder skipped would show.
      Bytes decoded(table.size(), 0xEE);
      const auto result = DecodeRleStream(stream, decoded, reading);
      EXPECT_EQ(decoded, table);
      EXPECT_EQ(result.consumed, stream.size());
      EXPECT_FALSE(result.endMarker);
      EXPECT_FALSE(result.ranOutOfInput);
    }
  }
}

TEST(RleDecode, ReadingsDifferOnlyIn0x80And0xFF) {
  struct Case {
    std::string name;
    Bytes stream;
    RleReading reading;
    Bytes table;  // expected, table size = this size
    std::size_t consumed;
  };
  Bytes literal129 = {0x80};
  for (int i = 0; i < 129; ++i) literal129.push_back(static_cast<std::uint8_t>(i));
  Bytes first129(129);
  for (int i = 0; i < 129; ++i) first129[i] = static_cast<std::uint8_t>(i);
  const std::vector<Case> cases = {
      {"0x80 is one copy for the map", {0x80, 7, 0x81, 8}, RleReading::Map, {7, 8, 8}, 4},
      {"0x80 is a literal of 129 for blocks", literal129, RleReading::Block, first129, 130},
      {"0xFF is an empty command for the map", {0xFF, 0x00, 5}, RleReading::Map, {5}, 3},
      {"0xFF is 128 copies for blocks", {0xFF, 6}, RleReading::Block, Repeat(128, 6), 2},
  };
  for (const auto& c : cases) {
    // The table is as large as the expected result, because the decoder goes on reading commands
    // until the table is full.
    Bytes table(c.table.size(), 0);
    const auto result = DecodeRleStream(c.stream, table, c.reading);
    EXPECT_EQ(table, c.table) << c.name;
    EXPECT_EQ(result.consumed, c.consumed) << c.name;
  }
}

TEST(RleDecode, EndMarkerStopsOnlyAfterTheFirstEntry) {
  for (RleReading reading : {RleReading::Map, RleReading::Block}) {
    Bytes table(100, 0x33);
    // 0x00 0x01 fills one entry, so CF FF is then the end marker. It counts as consumed; the two
    // bytes behind it do not.
    auto result = DecodeRleStream(Bytes{0x00, 0x01, 0xCF, 0xFF, 0x81, 0x02}, table, reading);
    EXPECT_TRUE(result.endMarker);
    EXPECT_EQ(result.consumed, 4u);
    EXPECT_EQ(table[0], 0x01);
    EXPECT_EQ(table[1], 0x33) << "entries after the marker keep what they held";

    Bytes start(100, 0x33);
    // With nothing written yet, CF FF is a plain repeat of 80, and 0x93 adds 20 copies to fill the
    // 100 entries.
    result = DecodeRleStream(Bytes{0xCF, 0xFF, 0x93, 0x04}, start, reading);
    EXPECT_FALSE(result.endMarker);
    EXPECT_EQ(Bytes(start.begin(), start.begin() + 80), Repeat(80, 0xFF));
    EXPECT_EQ(start[80], 0x04);
    EXPECT_EQ(result.consumed, 4u);
  }
}

TEST(RleDecode, LastCommandIsReadWholeAndItsOverflowDropped) {
  Bytes backing(12, 0xEE);
  // The span leaves out the last two bytes of backing, which therefore reveal a write past the
  // table's end.
  std::span<std::uint8_t> table(backing.data(), 10);
  // 8 entries, then a literal of 5 reaching 3 past the end, then a stray byte.
  const Bytes stream = {0x87, 1, 0x04, 2, 3, 4, 5, 6, 0x99};
  const auto result = DecodeRleStream(stream, table, RleReading::Map);
  EXPECT_EQ(result.consumed, 8u);
  EXPECT_EQ(backing, (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 0xEE, 0xEE}));
}

TEST(RleDecode, InputEndingEarlyIsReported) {
  // In order: no command at all, a repeat without its value, and a literal of six with two bytes
  // present. A lone 0xFF lacks its value for blocks, and for the map is an empty command with
  // nothing after it.
  const std::vector<Bytes> streams = {{}, {0x85}, {0x05, 1, 2}, {0xFF}};
  for (const auto& stream : streams) {
    for (RleReading reading : {RleReading::Map, RleReading::Block}) {
      Bytes table(16, 0);
      const auto result = DecodeRleStream(stream, table, reading);
      EXPECT_TRUE(result.ranOutOfInput);
      EXPECT_EQ(result.consumed, stream.size());
    }
  }
}

}  // namespace
