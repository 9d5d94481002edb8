// Round trips of many pseudo-random tables through the run-length codec,
// drawn so that they keep meeting the format's traps: runs of 0xFF as long
// as the end marker, runs at the command cap and twice it, neighbours that
// alternate, a table that ends right after a capped run. Every stream is
// also held byte for byte to the encoder as first written, a state machine
// fed one byte at a time, so that no stored image changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "rom/tilemaprle.h"

namespace rom {
namespace {

using Table = std::vector<std::uint8_t>;

// std::mt19937's output is the same everywhere (unlike the standard
// distributions), so every run checks the same tables.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : engine_(seed) {}
  std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(engine_() % bound); }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(engine_()); }
  // Few distinct values, so that equal neighbours are common.
  std::uint8_t Value() {
    constexpr std::uint8_t kValues[] = {0x00, 0x01, 0x7F, 0x80, 0xCF, 0xFE, 0xFF, 0xFF};
    return Below(4) == 0 ? Byte() : kValues[Below(sizeof kValues)];
  }

 private:
  std::mt19937 engine_;
};

void AppendRun(Table& table, std::size_t length, std::uint8_t value) { table.insert(table.end(), length, value); }

// One stretch of a table: a run near the end marker's 80, a run near the
// command cap of 120 or twice it, an alternating stretch, or noise.
void AppendHardStretch(Draw& draw, Table& table) {
  switch (draw.Below(5)) {
    case 0: AppendRun(table, 78 + draw.Below(5), 0xFF); break;
    case 1: AppendRun(table, 119 + draw.Below(3), draw.Value()); break;
    case 2: AppendRun(table, 239 + draw.Below(3), draw.Value()); break;
    case 3: {
      const std::uint8_t x = draw.Value();
      const std::uint8_t y = static_cast<std::uint8_t>(x + 1 + draw.Below(255));
      const bool doubled = draw.Below(2) == 0;  // x y y x y y ... or x y x y ...
      for (std::uint32_t k = 1 + draw.Below(60); k > 0; --k) {
        table.push_back(x);
        table.push_back(y);
        if (doubled) table.push_back(y);
      }
      break;
    }
    default:
      for (std::uint32_t k = 1 + draw.Below(40); k > 0; --k) table.push_back(draw.Value());
  }
}

void FillWithHardStretches(Draw& draw, Table& table, std::size_t entries) {
  while (table.size() < entries) AppendHardStretch(draw, table);
  table.resize(entries);
}

struct Shape {
  std::string name;
  Table (*make)(Draw& draw, std::size_t entries);
  std::uint32_t seed;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

Table Stretches(Draw& draw, std::size_t entries) {
  Table table;
  FillWithHardStretches(draw, table, entries);
  return table;
}

// Entry 0 is not 0xFF, so a run of 0xFF right after it is where the end
// marker could appear.
Table FfRightAfterEntryZero(Draw& draw, std::size_t entries) {
  constexpr std::size_t kLengths[] = {78, 79, 80, 81, 82, 160, 200, 240};
  Table table{static_cast<std::uint8_t>(draw.Below(255))};
  AppendRun(table, kLengths[draw.Below(std::size(kLengths))], 0xFF);
  FillWithHardStretches(draw, table, entries);
  return table;
}

// The last command is a full repeat of 120 (or of 240 = 2 x 120).
Table EndsAfterACappedRun(Draw& draw, std::size_t entries) {
  const std::size_t run = std::min<std::size_t>(entries, draw.Below(2) == 0 ? 120 : 240);
  Table table;
  FillWithHardStretches(draw, table, entries - run);
  const std::uint8_t value = table.empty() ? draw.Value() : static_cast<std::uint8_t>(table.back() + 1);
  AppendRun(table, run, value);
  return table;
}

Table Alternating(Draw& draw, std::size_t entries) {
  const std::uint8_t a = draw.Value();
  const std::uint8_t b = static_cast<std::uint8_t>(a ^ (1 + draw.Below(255)));
  const std::size_t period = 2 + draw.Below(2);  // a b a b ... or a b b a b b ...
  Table table(entries);
  for (std::size_t i = 0; i < entries; ++i) table[i] = i % period == 0 ? a : b;
  return table;
}

// The map's plane, the change table's plane, and small tables of any size.
std::size_t TableSize(Draw& draw, int index) {
  switch (index % 3) {
    case 0: return 8192;
    case 1: return 3328;
    default: return draw.Below(300);
  }
}

// The encoder as first written: pending bytes form either a literal (no
// two equal neighbours) or a repeat of one value, each capped at 120 bytes.
class StateMachineEncoder {
 public:
  void Add(std::uint8_t b) {
    switch (phase_) {
      case Phase::Empty: Start(b); break;
      case Phase::One:
        if (b == pending_[0]) {
          repeat_ = 2;
          phase_ = Phase::Repeat;
        } else {
          pending_.push_back(b);
          phase_ = Phase::Literal;
        }
        break;
      case Phase::Repeat:
        if (b != pending_[0]) {
          EmitRepeat();
          Start(b);
        } else if (++repeat_ == 120) {
          EmitRepeat();
          phase_ = Phase::Empty;
        }
        break;
      case Phase::Literal:
        if (b == pending_.back()) {
          pending_.pop_back();
          EmitLiteral();
          Start(b);
          repeat_ = 2;
          phase_ = Phase::Repeat;
        } else if (pending_.push_back(b), pending_.size() == 120) {
          EmitLiteral();
          phase_ = Phase::Empty;
        }
        break;
    }
  }
  Table Finish() {
    if (phase_ == Phase::Repeat) EmitRepeat();
    if (phase_ == Phase::One || phase_ == Phase::Literal) EmitLiteral();
    return out_;
  }

 private:
  enum class Phase { Empty, One, Repeat, Literal };
  void Start(std::uint8_t b) {
    pending_.assign(1, b);
    phase_ = Phase::One;
  }
  void EmitRepeat() {
    if (pending_[0] == 0xFF && repeat_ == 80) {
      out_.insert(out_.end(), {0xCE, 0xFF, 0x00, 0xFF});
    } else {
      out_.insert(out_.end(), {static_cast<std::uint8_t>(0x7F + repeat_), pending_[0]});
    }
  }
  void EmitLiteral() {
    out_.push_back(static_cast<std::uint8_t>(pending_.size() - 1));
    out_.insert(out_.end(), pending_.begin(), pending_.end());
  }
  Phase phase_ = Phase::Empty;
  Table pending_;
  std::size_t repeat_ = 0;
  Table out_;
};

Table EncodeByteByByte(const Table& table) {
  StateMachineEncoder encoder;
  for (const std::uint8_t b : table) encoder.Add(b);
  return encoder.Finish();
}

class RleRoundTrip : public ::testing::TestWithParam<Shape> {};

TEST_P(RleRoundTrip, GivesEveryTableBackWithBothReadings) {
  constexpr int kTables = 900;
  Draw draw(GetParam().seed);
  for (int index = 0; index < kTables; ++index) {
    const Table table = GetParam().make(draw, TableSize(draw, index));
    const std::vector<std::uint8_t> stream = EncodeRleStream(table);
    ASSERT_LE(stream.size(), (4 * table.size() + 2) / 3) << "table " << index;
    ASSERT_EQ(stream, EncodeByteByByte(table)) << "table " << index;
    for (const RleReading reading : {RleReading::Map, RleReading::Block}) {
      SCOPED_TRACE("table " + std::to_string(index) + " of " + std::to_string(table.size()) +
                   (reading == RleReading::Map ? ", map reading" : ", change table reading"));
      Table decoded(table.size());
      for (std::size_t i = 0; i < table.size(); ++i) decoded[i] = static_cast<std::uint8_t>(~table[i]);
      const RleDecodeResult result = DecodeRleStream(stream, decoded, reading);
      ASSERT_EQ(decoded, table);
      ASSERT_EQ(result.consumed, stream.size());
      ASSERT_FALSE(result.endMarker);
      ASSERT_FALSE(result.ranOutOfInput);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HardCases, RleRoundTrip,
                         ::testing::Values(Shape{"HardStretches", Stretches, 1},
                                           Shape{"FfRunRightAfterEntryZero", FfRightAfterEntryZero, 2},
                                           Shape{"EndsRightAfterACappedRun", EndsAfterACappedRun, 3},
                                           Shape{"Alternating", Alternating, 4}),
                         [](const ::testing::TestParamInfo<Shape>& row) { return row.param.name; });

}  // namespace
}  // namespace rom
