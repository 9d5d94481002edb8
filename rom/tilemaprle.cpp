#include "rom/tilemaprle.h"

#include <algorithm>

namespace rom {

namespace {

// The end marker is a repeat of 80 copies of 0xFF (control 0xCF).
constexpr std::size_t kEndMarkerCount = 80;
constexpr std::uint8_t kEndMarkerValue = 0xFF;
constexpr std::size_t kMaxCommand = 120;          // longest literal or repeat written

struct Command {
  enum Kind { Literal, Repeat, Empty } kind;
  std::size_t count;
};

Command Classify(std::uint8_t control, RleReading reading) {
  if (control < 0x80) return {Command::Literal, control + 1u};
  if (control == 0x80)
    return reading == RleReading::Map ? Command{Command::Repeat, 1} : Command{Command::Literal, 129};
  if (control == 0xFF)
    return reading == RleReading::Map ? Command{Command::Empty, 0} : Command{Command::Repeat, 128};
  return {Command::Repeat, control - 127u};
}

}  // namespace

RleDecodeResult DecodeRleStream(std::span<const std::uint8_t> stream, std::span<std::uint8_t> table,
                                RleReading reading) {
  RleDecodeResult result;
  std::size_t next = 0;  // next entry of the table
  auto store = [&](std::uint8_t value) {
    if (next < table.size()) table[next] = value;
    ++next;
  };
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
      for (std::size_t k = 0; k < command.count; ++k) store(value);
      continue;
    }
    for (std::size_t k = 0; k < command.count; ++k) {
      if (result.consumed >= stream.size()) {
        result.ranOutOfInput = true;
        return result;
      }
      store(stream[result.consumed++]);
    }
  }
  return result;
}

namespace {

// The encoder is a small state machine: pending bytes form either a literal
// (no two equal neighbours) or a repeat of one value. Both kinds are capped
// at 120 bytes; after a full command it starts afresh.
class RleEncoder {
 public:
  void Add(std::uint8_t b) {
    switch (phase_) {
      case Phase::Empty:
        pending_.assign(1, b);
        phase_ = Phase::One;
        break;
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
          pending_.assign(1, b);
          phase_ = Phase::One;
        } else if (++repeat_ == kMaxCommand) {
          EmitRepeat();
          phase_ = Phase::Empty;
        }
        break;
      case Phase::Literal:
        if (b == pending_.back()) {
          // The literal's last byte leaves it and starts a repeat with b.
          pending_.pop_back();
          EmitLiteral();
          pending_.assign(1, b);
          repeat_ = 2;
          phase_ = Phase::Repeat;
        } else {
          pending_.push_back(b);
          if (pending_.size() == kMaxCommand) {
            EmitLiteral();
            phase_ = Phase::Empty;
          }
        }
        break;
    }
  }

  // Nothing is written when nothing is pending: a lone trailing byte would
  // never be read back and would stay behind as garbage after an erase.
  std::vector<std::uint8_t> Finish() {
    if (phase_ == Phase::Repeat) EmitRepeat();
    if (phase_ == Phase::One || phase_ == Phase::Literal) EmitLiteral();
    phase_ = Phase::Empty;
    return std::move(out_);
  }

 private:
  enum class Phase { Empty, One, Repeat, Literal };

  void EmitRepeat() {
    const std::uint8_t value = pending_[0];
    if (value == kEndMarkerValue && repeat_ == kEndMarkerCount) {
      // 0xCF 0xFF would read as the end marker: write 79 copies and a
      // literal of one instead, which both readings decode alike.
      out_.insert(out_.end(), {static_cast<std::uint8_t>(0x7F + 79), value, 0x00, value});
      return;
    }
    out_.push_back(static_cast<std::uint8_t>(0x7F + repeat_));
    out_.push_back(value);
  }

  void EmitLiteral() {
    out_.push_back(static_cast<std::uint8_t>(pending_.size() - 1));
    out_.insert(out_.end(), pending_.begin(), pending_.end());
  }

  Phase phase_ = Phase::Empty;
  std::vector<std::uint8_t> pending_;
  std::size_t repeat_ = 0;
  std::vector<std::uint8_t> out_;
};

}  // namespace

std::vector<std::uint8_t> EncodeRleStream(std::span<const std::uint8_t> table) {
  RleEncoder encoder;
  for (std::uint8_t b : table) encoder.Add(b);
  return encoder.Finish();
}

}  // namespace rom
