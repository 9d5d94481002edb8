// A stamp as bytes and as text for the clipboard: both come back whole,
// and anything that is not a whole stamp is refused rather than guessed.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rom/stamp.h"
#include "rom/stampformats.h"

namespace {

const rom::Stamp kStamp(3, 2, {0x5828, 0x0001, 0xFFFF, 0x0000, 0x8000, 0x00AB});

TEST(StampFormats, BytesAreTheSidesThenTheEntriesLittleEndian) {
  const std::vector<std::uint8_t> bytes = rom::StampToBytes(rom::Stamp(2, 1, {0x5828, 0xFF01}));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{2, 0, 1, 0, 0x28, 0x58, 0x01, 0xFF}));
  EXPECT_EQ(rom::StampFromBytes(rom::StampToBytes(kStamp)), kStamp);
  const rom::Stamp largest = rom::Stamp::Filled(0x1234, rom::kLargestStampSide, rom::kLargestStampSide);
  EXPECT_EQ(rom::StampFromBytes(rom::StampToBytes(largest)), largest);
}

TEST(StampFormats, BytesThatAreNoWholeStampAreRefused) {
  std::vector<std::uint8_t> good = rom::StampToBytes(kStamp);
  std::vector<std::uint8_t> shortOne(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},
      {3, 0, 2},
      shortOne,
      longer,
      {0, 0, 1, 0},                 // no columns
      {1, 0, 0, 0},                 // no rows
      {1, 1, 1, 0, 0, 0},           // 257 columns: beyond the largest side
      {0xFF, 0xFF, 0xFF, 0xFF, 0},  // would ask for four billion entries
  };
  for (const auto& bytes : cases) EXPECT_EQ(rom::StampFromBytes(bytes), std::nullopt) << bytes.size() << " bytes";
}

TEST(StampFormats, TextIsRowsOfHexWords) {
  EXPECT_EQ(rom::StampToText(kStamp), "5828 0001 FFFF\n0000 8000 00AB\n");
  EXPECT_EQ(rom::StampFromText(rom::StampToText(kStamp)), kStamp);
  struct Case {
    const char* text;
    std::optional<rom::Stamp> stamp;
  };
  const Case cases[] = {
      {"5828", rom::Stamp(0x5828)},
      {"  $5828, 0x1\t7\r\n", rom::Stamp(3, 1, {0x5828, 1, 7})},
      {"\n\nab cd\nEF 01\n\n", rom::Stamp(2, 2, {0xAB, 0xCD, 0xEF, 0x01})},
      {"", std::nullopt},
      {"\n \n", std::nullopt},
      {"1 2\n3", std::nullopt},      // rows of different lengths
      {"1 2\n\n3 4", std::nullopt},  // a gap between rows
      {"12345", std::nullopt},       // more than sixteen bits
      {"5828 tile", std::nullopt},   // not a word
      {"$", std::nullopt},           // a prefix alone
      {"-1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(rom::StampFromText(c.text), c.stamp) << '"' << c.text << '"';
  std::string tooWide;
  for (int i = 0; i <= rom::kLargestStampSide; ++i) tooWide += "1 ";
  EXPECT_EQ(rom::StampFromText(tooWide), std::nullopt);
}

}  // namespace
