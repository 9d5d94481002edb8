// Reading and applying a BPS patch, refusing every action that would reach
// outside the source, the target or the patch.
#include <algorithm>
#include <cstring>

#include "patch/bps.h"
#include "patch/crc32.h"
#include "patch/varint.h"
#include "rom/wording.h"

namespace patch {

namespace {

constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kFooterSize = 12;  // three CRC-32s
// The magic, three one-byte sizes and the footer.
constexpr std::size_t kShortestPatch = kMagicSize + 3 + kFooterSize;

[[noreturn]] void Damaged(const std::string& what) { throw rom::RomError("damaged patch: " + what); }

// Reads four bytes, lowest first: 78 56 34 12 gives 0x12345678. The caller makes sure that all
// four are there.
std::uint32_t WordAt(rom::ByteView bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
         std::uint32_t{bytes[at + 3]} << 24;
}

// Moves `at` past the number it reads, so successive calls take the header's fields in order.
std::uint64_t HeaderNumber(rom::ByteView header, std::size_t& at, const char* what) {
  const auto number = ReadNumber(header, at);
  if (!number) Damaged(std::string("its header ends inside ") + what);
  return *number;
}

// The cursor of a copy moved by the offset an action gives, checked to
// stay inside the `size` bytes it may copy from.
std::uint64_t MovedCursor(std::uint64_t cursor, std::uint64_t offsetNumber, std::uint64_t length, std::uint64_t size,
                          const char* what) {
  // The lowest bit is the sign: offset number 7 is 3 backwards, so a cursor at 5 moves to 2.
  const std::uint64_t magnitude = offsetNumber >> 1;
  const bool backwards = offsetNumber & 1;
  // Compared before moving, against the room on that side, so that a huge magnitude cannot wrap
  // the unsigned sum back into range.
  if (backwards ? magnitude > cursor : magnitude > size - std::min(cursor, size)) {
    Damaged(std::string("a copy from the ") + what + " starts outside it");
  }
  const std::uint64_t moved = backwards ? cursor - magnitude : cursor + magnitude;
  if (length > size - moved) Damaged(std::string("a copy from the ") + what + " runs past its end");
  return moved;
}

// Applies the actions; `target` has the patch's target size.
class Decoder {
 public:
  // Keeps the patch from its first byte, so that actionsBegin serves as an index unchanged; the
  // cut at actionsEnd keeps the checksums from being read as actions.
  Decoder(rom::ByteView patch, const BpsFacts& facts, rom::ByteView source, rom::Bytes& target)
      : actions_(patch.first(facts.actionsEnd)), at_(facts.actionsBegin), source_(source), target_(target) {}

  void Run() {
    while (at_ < actions_.size()) {
      const std::uint64_t word = Number();
      // The word 13 is binary 1101: kind 1, TargetRead, and length 3 + 1 = 4. A length is thus
      // never zero.
      const std::uint64_t length = (word >> 2) + 1;
      // Checked here once for all four kinds, which then write at Out() without looking at the
      // target's size; subtracting keeps a huge length from wrapping.
      if (length > target_.size() - written_) Damaged("an action writes past the end of the target");
      switch (static_cast<BpsAction>(word & 3)) {
        case BpsAction::SourceRead: SourceRead(length); break;
        case BpsAction::TargetRead: TargetRead(length); break;
        case BpsAction::SourceCopy: SourceCopy(length); break;
        case BpsAction::TargetCopy: TargetCopy(length); break;
      }
      written_ += length;
    }
    // The loop cannot write too much, but the actions may run out early and leave the rest of the
    // target unwritten.
    if (written_ != target_.size()) {
      Damaged("its actions make " + rom::ByteCount(static_cast<std::int64_t>(written_)) + " of the " +
              rom::ByteCount(static_cast<std::int64_t>(target_.size())) + " it announces");
    }
  }

 private:
  std::uint64_t Number() {
    const auto number = ReadNumber(actions_, at_);
    if (!number) Damaged("an action is cut short");
    return *number;
  }

  std::uint8_t* Out() { return target_.data() + written_; }

  void SourceRead(std::uint64_t length) {
    // Run has bounded the length, so this sum cannot wrap.
    if (written_ + length > source_.size()) Damaged("an action reads past the end of the source");
    std::memcpy(Out(), source_.data() + written_, length);
  }

  void TargetRead(std::uint64_t length) {
    if (length > actions_.size() - at_) Damaged("its bytes end inside an action");
    std::memcpy(Out(), actions_.data() + at_, length);
    at_ += length;
  }

  void SourceCopy(std::uint64_t length) {
    sourceCursor_ = MovedCursor(sourceCursor_, Number(), length, source_.size(), "source");
    std::memcpy(Out(), source_.data() + sourceCursor_, length);
    // The next offset counts from the end of this copy.
    sourceCursor_ += length;
  }

  // A copy that overlaps what it writes repeats the bytes it has just
  // written: it goes a byte at a time, or in pieces no longer than the
  // distance.
  void TargetCopy(std::uint64_t length) {
    // Passes length 0 because a run may read past what is written now; only its start is checked.
    const std::uint64_t from = MovedCursor(targetCursor_, Number(), 0, written_, "target");
    // MovedCursor lets a start right at written_ pass; refusing it here also keeps the distance at
    // least 1, without which the loop would never advance.
    if (from >= written_) Damaged("a copy from the target starts where nothing is written yet");
    const std::uint64_t distance = written_ - from;
    for (std::uint64_t done = 0; done < length;) {
      // With 10 bytes written, from 8 and length 5, the distance is 2 and the pieces are 2, 2 and
      // 1; each reads only bytes already there, and memcpy never gets overlapping ranges.
      const std::uint64_t piece = std::min(length - done, distance);
      std::memcpy(Out() + done, target_.data() + from + done, piece);
      done += piece;
    }
    targetCursor_ = from + length;
  }

  rom::ByteView actions_;
  std::size_t at_;
  rom::ByteView source_;
  rom::Bytes& target_;
  std::uint64_t written_ = 0;
  std::uint64_t sourceCursor_ = 0;
  std::uint64_t targetCursor_ = 0;
};

}  // namespace

bool IsBps(rom::ByteView patch) {
  return patch.size() >= kMagicSize && std::memcmp(patch.data(), "BPS1", kMagicSize) == 0;
}

BpsFacts ReadBpsFacts(rom::ByteView patch, std::uint64_t largestTarget) {
  if (patch.size() < kShortestPatch) Damaged("it is too short to hold its header and its checksums");
  const std::size_t footer = patch.size() - kFooterSize;
  // The last of the three words covers all before it, the other two checksums included.
  const std::uint32_t stated = WordAt(patch, footer + 8);
  const std::uint32_t actual = Crc32(patch.first(footer + 8));
  if (stated != actual) Damaged("its own CRC32 says " + Crc32Text(stated) + ", its bytes give " + Crc32Text(actual));
  BpsFacts facts;
  // Ends before the checksums, so no header number can run into them.
  const rom::ByteView header = patch.first(footer);
  std::size_t at = kMagicSize;
  facts.sourceSize = HeaderNumber(header, at, "the source's size");
  facts.targetSize = HeaderNumber(header, at, "the target's size");
  const std::uint64_t metadataSize = HeaderNumber(header, at, "the metadata's size");
  if (metadataSize > footer - at) Damaged("its metadata runs past its end");
  facts.metadata.assign(reinterpret_cast<const char*>(patch.data() + at), metadataSize);
  facts.actionsBegin = at + metadataSize;
  facts.actionsEnd = footer;
  facts.sourceCrc = WordAt(patch, footer);
  facts.targetCrc = WordAt(patch, footer + 4);
  // Refused here, before ApplyBps allocates a target of the announced size.
  if (facts.targetSize > largestTarget) {
    // Held to INT64_MAX so that the cast cannot turn a huge size negative in the message.
    const auto size = static_cast<std::int64_t>(std::min<std::uint64_t>(facts.targetSize, INT64_MAX));
    throw rom::RomError("the patch would make " + rom::ByteCount(size) + ", more than the largest image (" +
                        rom::ByteCount(static_cast<std::int64_t>(largestTarget)) + ")");
  }
  return facts;
}

rom::Bytes ApplyBps(rom::ByteView patch, const BpsFacts& facts, rom::ByteView source) {
  rom::Bytes target(facts.targetSize);
  Decoder(patch, facts, source, target).Run();
  const std::uint32_t result = Crc32(target);
  if (result != facts.targetCrc) {
    Damaged("the result's CRC32 is " + Crc32Text(result) + ", not the " + Crc32Text(facts.targetCrc) +
            " the patch was made for");
  }
  return target;
}

}  // namespace patch
