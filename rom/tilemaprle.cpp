#include "rom/tilemaprle.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rom {

namespace {

// The end marker is a repeat of 80 copies of 0xFF (control 0xCF).
constexpr std::size_t kEndMarkerCount = 80;
constexpr std::uint8_t kEndMarkerValue = 0xFF;
constexpr std::size_t kMaxCommand = 120;  // longest literal or repeat written

struct Command {
  enum Kind { Literal, Repeat, Empty } kind;
  std::size_t count;
};

Command Classify(std::uint8_t control, RleReading reading) {
  if (control < 0x80) return {Command::Literal, control + 1u};
  if (control == 0x80) return reading == RleReading::Map ? Command{Command::Repeat, 1} : Command{Command::Literal, 129};
  if (control == 0xFF) return reading == RleReading::Map ? Command{Command::Empty, 0} : Command{Command::Repeat, 128};
  return {Command::Repeat, control - 127u};
}

}  // namespace

// Entries past the table's end are counted but not stored, so that a
// stream longer than the table shows as one.
RleDecodeResult DecodeRleStream(std::span<const std::uint8_t> stream, std::span<std::uint8_t> table,
                                RleReading reading) {
  RleDecodeResult result;
  std::size_t next = 0;  // next entry of the table
  const auto room = [&](std::size_t count) { return next < table.size() ? std::min(count, table.size() - next) : 0; };
  while (next < table.size()) {
    if (result.consumed >= stream.size()) {
      result.ranOutOfInput = true;
      break;
    }
    const Command command = Classify(stream[result.consumed++], reading);
    if (command.kind == Command::Empty) continue;
    if (command.kind == Command::Repeat) {
      if (result.consumed >= stream.size()) {
        result.ranOutOfInput = true;
        break;
      }
      const std::uint8_t value = stream[result.consumed++];
      if (value == kEndMarkerValue && command.count == kEndMarkerCount && next > 0) {
        result.endMarker = true;
        break;
      }
      std::fill_n(table.begin() + static_cast<std::ptrdiff_t>(next), room(command.count), value);
      next += command.count;
      continue;
    }
    const std::size_t given = std::min<std::size_t>(command.count, stream.size() - result.consumed);
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(result.consumed), room(given),
                table.begin() + static_cast<std::ptrdiff_t>(next));
    next += given;
    result.consumed += given;
    if (given < command.count) {
      result.ranOutOfInput = true;
      break;
    }
  }
  return result;
}

namespace {

// The encoder parses the table greedily into commands, each at most 120
// bytes: where the next byte repeats the current one, a repeat of as many
// equal bytes as there are; otherwise a literal that ends before the first
// two equal neighbours (the first of them starts the next repeat). After a
// full command it starts afresh, even inside a run.

// Literals are scanned eight bytes at a time, as one little-endian word
// (byte i of the table is byte i of the word); elsewhere byte by byte.
constexpr bool kWordScan = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101;

std::uint64_t Word(const std::uint8_t* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Index (0..7) of the first zero byte of `word`, or 8 when there is none.
// The borrow of the subtraction can only mark bytes above a zero byte, so
// the lowest mark is exact.
std::size_t FirstZeroByte(std::uint64_t word) {
  const std::uint64_t marks = (word - kOnes) & ~word & (kOnes << 7);
  return marks == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

// Whether a repeat starts at `at`: the next byte is the same.
bool StartsRun(std::span<const std::uint8_t> table, std::size_t at) {
  return at + 1 < table.size() && table[at + 1] == table[at];
}

// How many bytes from `at` on equal table[at], at most kMaxCommand. Runs
// are mostly short, so they are counted byte by byte.
std::size_t RunLength(std::span<const std::uint8_t> table, std::size_t at) {
  const std::size_t limit = std::min(table.size(), at + kMaxCommand);
  std::size_t end = at + 1;
  while (end < limit && table[end] == table[at]) ++end;
  return end - at;
}

// How many bytes from `at` on form a literal: up to the byte before the
// first pair of equal neighbours, at most kMaxCommand.
std::size_t LiteralLength(std::span<const std::uint8_t> table, std::size_t at) {
  const std::size_t limit = std::min(table.size(), at + kMaxCommand);
  std::size_t next = at + 2;  // table[next] == table[next - 1] ends the literal
  if constexpr (kWordScan) {
    for (; next + 8 <= limit; next += 8) {
      const std::size_t equal = FirstZeroByte(Word(&table[next]) ^ Word(&table[next - 1]));
      if (equal < 8) return next + equal - 1 - at;
    }
  }
  for (; next < limit; ++next) {
    if (table[next] == table[next - 1]) return next - 1 - at;
  }
  return limit - at;
}

// The emitters write at `out` and return where the next command goes.
std::uint8_t* EmitRepeat(std::uint8_t* out, std::uint8_t value, std::size_t count) {
  if (value == kEndMarkerValue && count == kEndMarkerCount) {
    // 0xCF 0xFF would read as the end marker: write 79 copies and a
    // literal of one instead, which both readings decode alike.
    *out++ = static_cast<std::uint8_t>(0x7F + 79);
    *out++ = value;
    *out++ = 0x00;
    *out++ = value;
    return out;
  }
  *out++ = static_cast<std::uint8_t>(0x7F + count);
  *out++ = value;
  return out;
}

// Literals are copied in blocks of 32 bytes, without a library call per
// literal (most take one block): the last block may write past the literal
// (the stream has room, and the next command overwrites it), and reads past
// it only where the table goes on that far.
constexpr std::size_t kCopyBlock = 32;

std::uint8_t* EmitLiteral(std::uint8_t* out, std::span<const std::uint8_t> table, std::size_t at, std::size_t count) {
  *out++ = static_cast<std::uint8_t>(count - 1);
  if (table.size() - at >= count + kCopyBlock) {
    std::size_t copied = 0;
    do {
      std::memcpy(out + copied, &table[at + copied], kCopyBlock);
      copied += kCopyBlock;
    } while (copied < count);
  } else {
    std::memcpy(out, &table[at], count);
  }
  return out + count;
}

}  // namespace

// A table ending in a single byte ends in a literal of one: nothing is
// written beyond what the table needs, so an erase leaves no garbage.
std::vector<std::uint8_t> EncodeRleStream(std::span<const std::uint8_t> table) {
  // Room for the longest stream: every literal but a last one is followed
  // by a repeat of at least two bytes, so x y y x y y ... is the worst
  // case, 4 bytes for every 3, and a last literal of one adds a byte.
  std::vector<std::uint8_t> stream(table.size() + table.size() / 3 + 2 + kCopyBlock);
  std::uint8_t* out = stream.data();
  std::size_t at = 0;
  while (at < table.size()) {
    if (!StartsRun(table, at)) {
      const std::size_t count = LiteralLength(table, at);
      out = EmitLiteral(out, table, at, count);
      at += count;
      // Unless the cap or the table's end cut it, the literal ended where a
      // repeat starts.
      if (!StartsRun(table, at)) continue;
    }
    const std::size_t count = RunLength(table, at);
    out = EmitRepeat(out, table[at], count);
    at += count;
  }
  stream.resize(static_cast<std::size_t>(out - stream.data()));
  return stream;
}

}  // namespace rom
