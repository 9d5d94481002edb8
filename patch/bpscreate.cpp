// Making a BPS patch: a greedy walk over the target that, at each byte,
// takes the copy that saves the most patch bytes (the source at the same
// place, the source where the last copy from it left off, the byte before,
// or any earlier place in the source or the target whose first four bytes
// hash alike), looking one byte ahead before settling for a short one, and
// spells out only what no copy gives, searching long stretches of those
// ever more sparsely.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "patch/bps.h"
#include "patch/crc32.h"
#include "patch/varint.h"

namespace patch {

namespace {

constexpr std::size_t kHashedBytes = 4;
// About one hash a place, up to a million.
constexpr int kLeastHashBits = 8;
constexpr int kMostHashBits = 20;
// Places of one hash looked at, the latest first.
constexpr int kChainDepth = 32;
constexpr std::uint32_t kNoPlace = UINT32_MAX;
// A copy that saves this many bytes is taken without looking further.
constexpr std::size_t kLongEnough = 256;
// After a longer copy, only its first and last few places are indexed.
constexpr std::size_t kIndexedEnds = 16;
// After this many places in a row without a copy, the search skips one
// more place each time, up to this many.
constexpr std::size_t kSparseAfter = 64;
constexpr std::size_t kSparsest = 15;
// The least a copy must save over spelling its bytes out: a copy amid
// spelt-out bytes costs the header of a second TargetRead too.
constexpr std::int64_t kLeastGain = 2;

std::uint32_t HashAt(const std::uint8_t* bytes, int bits) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return (word * 2654435761u) >> (32 - bits);
}

// How many bytes a and b have in common from their start, at most `most`.
std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t most) {
  std::size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + 8 <= most; n += 8) {
      std::uint64_t x = 0;
      std::uint64_t y = 0;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
    }
  }
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// Inside a run of one byte value, only the run's first place is worth
// indexing: it matches everything the later ones do, and longer.
bool InsideRun(rom::ByteView bytes, std::size_t at) {
  return at > 0 && std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + kHashedBytes),
                               [&](std::uint8_t b) { return b == bytes[at - 1]; });
}

// The places of a buffer by the hash of their first four bytes, each hash
// chaining back to the places before.
class PlaceIndex {
 public:
  explicit PlaceIndex(rom::ByteView bytes)
      : bytes_(bytes),
        bits_(std::clamp(static_cast<int>(std::bit_width(bytes.size())), kLeastHashBits, kMostHashBits)),
        heads_(std::size_t{1} << bits_, kNoPlace),
        previous_(bytes.size(), kNoPlace) {}

  void Add(std::size_t at) {
    if (at + kHashedBytes > bytes_.size() || InsideRun(bytes_, at)) return;
    std::uint32_t& head = heads_[HashAt(bytes_.data() + at, bits_)];
    previous_[at] = head;
    head = static_cast<std::uint32_t>(at);
  }

  template <typename Visit>
  void VisitAlike(const std::uint8_t* probe, Visit visit) const {
    std::uint32_t at = heads_[HashAt(probe, bits_)];
    for (int n = 0; n < kChainDepth && at != kNoPlace; ++n, at = previous_[at]) visit(at);
  }

 private:
  rom::ByteView bytes_;
  int bits_;
  std::vector<std::uint32_t> heads_;
  std::vector<std::uint32_t> previous_;
};

std::uint64_t OffsetNumber(std::int64_t delta) {
  return delta < 0 ? static_cast<std::uint64_t>(-delta) << 1 | 1 : static_cast<std::uint64_t>(delta) << 1;
}

struct Copy {
  BpsAction action = BpsAction::TargetRead;  // none found
  std::size_t from = 0;
  std::size_t length = 0;
  std::int64_t gain = 0;  // patch bytes saved over spelling the bytes out
};

class Encoder {
 public:
  Encoder(rom::ByteView source, rom::ByteView target, rom::Bytes& out)
      : source_(source), target_(target), out_(out), sourceIndex_(source), targetIndex_(target) {
    for (std::size_t at = 0; at < source.size(); ++at) sourceIndex_.Add(at);
  }

  void Run() {
    Copy copy = BestAt(0);
    while (position_ < target_.size()) {
      targetIndex_.Add(position_);
      if (copy.gain >= kLeastGain && copy.length < kLongEnough && position_ + 1 < target_.size()) {
        // One byte spelt out may start a much better copy.
        const Copy next = BestAt(position_ + 1);
        if (next.gain > copy.gain + 1) {
          ++position_;
          copy = next;
          continue;
        }
      }
      if (copy.gain < kLeastGain) {
        // Long stretches with nothing to copy (new or random bytes) are
        // searched ever more sparsely: a copy after them starts a few bytes
        // late, and the search no longer costs a look-up a byte.
        position_ = std::min(target_.size(), position_ + 1 + std::min(misses_++ / kSparseAfter, kSparsest));
        if (position_ < target_.size()) copy = BestAt(position_);
        continue;
      }
      misses_ = 0;
      SpellOut();
      Emit(copy);
      Index(position_ + 1, position_ + copy.length);
      position_ += copy.length;
      spelledFrom_ = position_;
      if (position_ < target_.size()) copy = BestAt(position_);
    }
    SpellOut();
  }

 private:
  std::int64_t Cost(const Copy& copy) const {
    std::size_t cost = NumberLength((copy.length - 1) << 2);
    const auto from = static_cast<std::int64_t>(copy.from);
    if (copy.action == BpsAction::SourceCopy) cost += NumberLength(OffsetNumber(from - sourceCursor_));
    if (copy.action == BpsAction::TargetCopy) cost += NumberLength(OffsetNumber(from - targetCursor_));
    return static_cast<std::int64_t>(cost);
  }

  Copy BestAt(std::size_t at) const {
    Copy best;
    const std::size_t rest = target_.size() - at;
    const std::uint8_t* here = target_.data() + at;
    const auto consider = [&](BpsAction action, std::size_t from, std::size_t length) {
      if (length < kHashedBytes) return;
      Copy copy{action, from, length, 0};
      copy.gain = static_cast<std::int64_t>(length) - Cost(copy);
      if (copy.gain > best.gain) best = copy;
    };
    const auto fromSource = [&](BpsAction action, std::size_t from) {
      if (from < source_.size())
        consider(action, from, CommonLength(source_.data() + from, here, std::min(rest, source_.size() - from)));
    };
    const auto fromTarget = [&](std::size_t from) {
      consider(BpsAction::TargetCopy, from, CommonLength(target_.data() + from, here, rest));
    };
    fromSource(BpsAction::SourceRead, at);
    if (sourceCursor_ >= 0) fromSource(BpsAction::SourceCopy, static_cast<std::size_t>(sourceCursor_));
    if (at > 0) fromTarget(at - 1);
    if (best.length >= kLongEnough || rest < kHashedBytes) return best;
    sourceIndex_.VisitAlike(here, [&](std::size_t from) { fromSource(BpsAction::SourceCopy, from); });
    targetIndex_.VisitAlike(here, [&](std::size_t from) {
      if (from < at) fromTarget(from);
    });
    return best;
  }

  // Indexes the places a copy wrote, [begin, end): all of a short copy,
  // the ends of a long one.
  void Index(std::size_t begin, std::size_t end) {
    if (end - begin <= 2 * kIndexedEnds) {
      for (std::size_t at = begin; at < end; ++at) targetIndex_.Add(at);
      return;
    }
    for (std::size_t at = begin; at < begin + kIndexedEnds; ++at) targetIndex_.Add(at);
    for (std::size_t at = end - kIndexedEnds; at < end; ++at) targetIndex_.Add(at);
  }

  void AppendAction(BpsAction action, std::size_t length) {
    AppendNumber(out_, static_cast<std::uint64_t>(length - 1) << 2 | static_cast<std::uint64_t>(action));
  }

  // The bytes no copy gave, from where the last copy ended to here.
  void SpellOut() {
    if (spelledFrom_ == position_) return;
    AppendAction(BpsAction::TargetRead, position_ - spelledFrom_);
    out_.insert(out_.end(), target_.begin() + static_cast<std::ptrdiff_t>(spelledFrom_),
                target_.begin() + static_cast<std::ptrdiff_t>(position_));
  }

  void Emit(const Copy& copy) {
    AppendAction(copy.action, copy.length);
    const auto from = static_cast<std::int64_t>(copy.from);
    const auto length = static_cast<std::int64_t>(copy.length);
    if (copy.action == BpsAction::SourceCopy) {
      AppendNumber(out_, OffsetNumber(from - sourceCursor_));
      sourceCursor_ = from + length;
    } else if (copy.action == BpsAction::TargetCopy) {
      AppendNumber(out_, OffsetNumber(from - targetCursor_));
      targetCursor_ = from + length;
    }
  }

  rom::ByteView source_;
  rom::ByteView target_;
  rom::Bytes& out_;
  PlaceIndex sourceIndex_;
  PlaceIndex targetIndex_;
  std::size_t position_ = 0;     // the next target byte to write
  std::size_t spelledFrom_ = 0;  // the first byte not written by a copy yet
  std::int64_t sourceCursor_ = 0;
  std::int64_t targetCursor_ = 0;
  std::size_t misses_ = 0;  // places searched in a row without a copy
};

void AppendWord(rom::Bytes& out, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

}  // namespace

rom::Bytes CreateBps(rom::ByteView source, rom::ByteView target, std::string_view metadata) {
  rom::Bytes out{'B', 'P', 'S', '1'};
  AppendNumber(out, source.size());
  AppendNumber(out, target.size());
  AppendNumber(out, metadata.size());
  out.insert(out.end(), metadata.begin(), metadata.end());
  Encoder(source, target, out).Run();
  AppendWord(out, Crc32(source));
  AppendWord(out, Crc32(target));
  AppendWord(out, Crc32(out));
  return out;
}

}  // namespace patch
