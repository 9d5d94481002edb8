/*
 * Turns stamps into bytes and text and parses both back. The readers take input from outside, so
 * they check sides and lengths before building a Stamp, whose constructor throws on a mismatch,
 * and return nothing for malformed input. Text goes line by line through ParseLine and word by
 * word through ParseWord, and one bad word rejects the whole text.
 */
#include "rom/stampformats.h"

#include <cctype>
#include <cstddef>
#include <cstdio>

namespace rom {

namespace {

constexpr std::size_t kSidesBytes = 4;

void PutWord(std::vector<std::uint8_t>& bytes, std::uint16_t word) {
  bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(word >> 8));
}

// The caller must make sure that `at + 1` lies inside `bytes`, as there is no check here. The
// bytes 34 12 give 0x1234.
std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// A side of zero would make the Stamp constructor throw; the upper bound keeps a stamp to 65,536
// entries.
bool SideFits(int side) { return side >= 1 && side <= kLargestStampSide; }

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; }

// One hex word of 1 to 4 digits, with an optional "$" or "0x" before it.
std::optional<std::uint16_t> ParseWord(std::string_view token) {
  if (token.starts_with('$'))
    token.remove_prefix(1);
  else if (token.starts_with("0x") || token.starts_with("0X"))
    token.remove_prefix(2);
  // Four digits at most keep the value within 16 bits; a lone "$" leaves an empty token and is
  // refused.
  if (token.empty() || token.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (const char c : token) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // For "1F" the value is 1 after the first digit, then 1 * 16 + 15 = 31.
    value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                   ? c - '0'
                                                   : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  }
  return static_cast<std::uint16_t>(value);
}

// The words of one line; none when a token is not a word.
std::optional<std::vector<std::uint16_t>> ParseLine(std::string_view line) {
  std::vector<std::uint16_t> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (IsSeparator(line[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < line.size() && !IsSeparator(line[end])) ++end;
    const std::optional<std::uint16_t> word = ParseWord(line.substr(at, end - at));
    if (!word) return std::nullopt;
    words.push_back(*word);
    at = end;
  }
  // A blank line gives an empty list, which differs from none: StampFromText skips the first and
  // fails on the second.
  return words;
}

}  // namespace

std::vector<std::uint8_t> StampToBytes(const Stamp& stamp) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kSidesBytes + 2 * stamp.Words().size());
  PutWord(bytes, static_cast<std::uint16_t>(stamp.Columns()));
  PutWord(bytes, static_cast<std::uint16_t>(stamp.Rows()));
  for (const std::uint16_t word : stamp.Words()) PutWord(bytes, word);
  return bytes;
}

std::optional<Stamp> StampFromBytes(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kSidesBytes) return std::nullopt;
  const int columns = WordAt(bytes, 0);
  const int rows = WordAt(bytes, 2);
  if (!SideFits(columns) || !SideFits(rows)) return std::nullopt;
  const auto count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  // Surplus bytes are refused as well as missing ones: a 2 x 3 stamp takes exactly 4 + 2 * 6 = 16.
  if (bytes.size() != kSidesBytes + 2 * count) return std::nullopt;
  std::vector<std::uint16_t> words;
  words.reserve(count);
  for (std::size_t i = 0; i < count; ++i) words.push_back(WordAt(bytes, kSidesBytes + 2 * i));
  return Stamp(columns, rows, std::move(words));
}

std::string StampToText(const Stamp& stamp) {
  std::string text;
  // Four digits and the terminating zero.
  char word[5];
  for (int row = 0; row < stamp.Rows(); ++row) {
    for (int column = 0; column < stamp.Columns(); ++column) {
      std::snprintf(word, sizeof word, "%04X", static_cast<unsigned>(stamp.At(column, row)));
      if (column > 0) text += ' ';
      text += word;
    }
    text += '\n';
  }
  return text;
}

std::optional<Stamp> StampFromText(std::string_view text) {
  std::vector<std::vector<std::uint16_t>> lines;
  bool ended = false;  // a blank line came after the rows
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a newline `end` is npos, and the line is all the remaining text.
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::optional<std::vector<std::uint16_t>> words = ParseLine(line);
    if (!words) return std::nullopt;
    if (words->empty()) {
      // Blank lines before the first row leave this false; one after it sets it for good, and any
      // further row then fails the check below.
      ended = !lines.empty();
      continue;
    }
    if (ended || (!lines.empty() && words->size() != lines.front().size())) return std::nullopt;
    lines.push_back(std::move(*words));
  }
  if (lines.empty()) return std::nullopt;
  const int columns = static_cast<int>(lines.front().size());
  const int rows = static_cast<int>(lines.size());
  if (!SideFits(columns) || !SideFits(rows)) return std::nullopt;
  std::vector<std::uint16_t> words;
  for (const auto& line : lines) words.insert(words.end(), line.begin(), line.end());
  return Stamp(columns, rows, std::move(words));
}

}  // namespace rom
