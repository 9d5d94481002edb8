// Making an IPS patch: each stretch of changed bytes (changes fewer bytes
// apart than a record's header costs share one) is written as records of
// bytes, with runs of one value long enough to pay for themselves as
// run-length records.
#include <algorithm>

#include "patch/ips.h"

namespace patch {

namespace {

constexpr std::size_t kRecordHeader = 5;  // offset and size
constexpr std::size_t kRunRecord = 8;     // offset, zero size, count and value

class IpsWriter {
 public:
  IpsWriter(rom::ByteView source, rom::ByteView target) : source_(source), target_(target) {}

  rom::Bytes Write() {
    for (std::size_t at = 0; at < target_.size();) {
      if (!Differs(at)) {
        ++at;
        continue;
      }
      const std::size_t end = StretchEnd(at);
      WriteStretch(at, end);
      at = end;
    }
    // Bytes past the source's end that stay zero are written by nobody:
    // the result reaches the target's size only if a record does.
    if (target_.size() > source_.size() && reached_ < target_.size()) Literal(target_.size() - 1, target_.size());
    out_.insert(out_.end(), {'E', 'O', 'F'});
    if (target_.size() < source_.size()) {
      if (target_.size() >= kIpsAddressable) Unaddressable();
      AppendBigEndian(target_.size(), 3);
    }
    return std::move(out_);
  }

 private:
  std::uint8_t Before(std::size_t at) const { return at < source_.size() ? source_[at] : 0; }
  bool Differs(std::size_t at) const { return target_[at] != Before(at); }

  // Where the stretch of changes from `begin` ends: at the first unchanged
  // byte that is not followed by another change within a header's length.
  std::size_t StretchEnd(std::size_t begin) const {
    std::size_t at = begin + 1;
    while (at < target_.size()) {
      if (Differs(at)) {
        ++at;
        continue;
      }
      std::size_t gap = at;
      while (gap < target_.size() && gap - at < kRecordHeader && !Differs(gap)) ++gap;
      if (gap == target_.size() || gap - at == kRecordHeader) break;
      at = gap;
    }
    return std::min(at, target_.size());
  }

  // A run is worth its own record when its bytes cost more than the run
  // record and, amid other bytes, the header of the record after it.
  void WriteStretch(std::size_t begin, std::size_t end) {
    std::size_t spelled = begin;  // the first byte not written yet
    for (std::size_t at = begin; at < end;) {
      std::size_t runEnd = at + 1;
      while (runEnd < end && target_[runEnd] == target_[at]) ++runEnd;
      const bool first = at == spelled;
      const bool last = runEnd == end;
      const std::size_t worth = first && last ? kRunRecord - kRecordHeader + 1
                                : last        ? kRunRecord + 1
                                              : kRunRecord + kRecordHeader + 1;
      if (runEnd - at >= worth) {
        if (spelled < at) Literal(spelled, at);
        Run(at, runEnd);
        spelled = runEnd;
      }
      at = runEnd;
    }
    if (spelled < end) Literal(spelled, end);
  }

  // A record at the end marker's offset would end the patch: it starts a
  // byte earlier instead.
  void Literal(std::size_t begin, std::size_t end) {
    if (begin == kIpsEndMarker) --begin;
    while (begin < end) {
      std::size_t stop = std::min(end, begin + kLargestIpsRecord);
      if (stop < end && stop == kIpsEndMarker) --stop;
      Header(begin, stop - begin, stop);
      out_.insert(out_.end(), target_.begin() + static_cast<std::ptrdiff_t>(begin),
                  target_.begin() + static_cast<std::ptrdiff_t>(stop));
      begin = stop;
    }
    reached_ = std::max(reached_, end);
  }

  void Run(std::size_t begin, std::size_t end) {
    while (begin < end) {
      if (begin == kIpsEndMarker) {
        Literal(begin, begin + 1);
        ++begin;
        continue;
      }
      const std::size_t stop = std::min(end, begin + kLargestIpsRecord);
      Header(begin, 0, stop);
      AppendBigEndian(stop - begin, 2);
      out_.push_back(target_[begin]);
      begin = stop;
    }
    reached_ = std::max(reached_, end);
  }

  // `reach`: the end of what the record writes.
  void Header(std::size_t offset, std::size_t size, std::size_t reach) {
    if (reach > kIpsAddressable) Unaddressable();
    AppendBigEndian(offset, 3);
    AppendBigEndian(size, 2);
  }

  void AppendBigEndian(std::size_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out_.push_back(static_cast<std::uint8_t>(value >> shift));
  }

  [[noreturn]] static void Unaddressable() {
    throw rom::RomError(
        "the image changes bytes at or past 16 MiB, which an IPS patch cannot address; a BPS patch can");
  }

  rom::ByteView source_;
  rom::ByteView target_;
  rom::Bytes out_{'P', 'A', 'T', 'C', 'H'};
  std::size_t reached_ = 0;  // the end of the last byte any record writes
};

}  // namespace

rom::Bytes CreateIps(rom::ByteView source, rom::ByteView target) { return IpsWriter(source, target).Write(); }

}  // namespace patch
