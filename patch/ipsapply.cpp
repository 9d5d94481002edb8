// Applying an IPS patch, refusing records cut short and anything that
// would grow the result past the largest image.
#include <algorithm>
#include <cstring>
#include <string>

#include "patch/ips.h"
#include "rom/wording.h"

namespace patch {

namespace {

constexpr std::size_t kMagicSize = 5;
constexpr std::size_t kMarkerSize = 3;

// Walks the patch once, from just past the magic, writing into its own copy of the base. The
// caller must have checked the magic first: `at_` starts at 5, and the unsigned `patch_.size() -
// at_` would wrap for a shorter patch.
class IpsReader {
 public:
  IpsReader(rom::ByteView patch, rom::ByteView base, std::uint64_t largest)
      : patch_(patch), out_(base.begin(), base.end()), largest_(largest) {}

  rom::Bytes Apply() {
    while (!AtEndMarker()) Record();
    const std::size_t rest = patch_.size() - at_;
    if (rest == 3) {
      // Exactly three bytes are left here, so this read needs no Need().
      const std::uint64_t size = BigEndian(3);
      if (size > largest_) {
        throw rom::RomError("the patch sets the size to " + Count(size) + ", past the largest image (" +
                            Count(largest_) + ")");
      }
      // The size may also lie past the current end, and then the result grows to it.
      out_.resize(size);
    } else if (rest != 0) {
      throw rom::RomError("the patch holds " + Count(rest) + " after its end marker, where only a size of 3 may be");
    }
    // Moves the result out of the member, so a reader serves for one Apply().
    return std::move(out_);
  }

 private:
  static std::string Count(std::uint64_t bytes) { return rom::ByteCount(static_cast<std::int64_t>(bytes)); }

  // Steps past the marker only when it is there; otherwise `at_` stays at the offset that Record()
  // reads next.
  bool AtEndMarker() {
    if (patch_.size() - at_ < kMarkerSize) throw rom::RomError("the patch is cut short: it ends before its end marker");
    if (std::memcmp(patch_.data() + at_, "EOF", kMarkerSize) != 0) return false;
    at_ += kMarkerSize;
    return true;
  }

  void Need(std::size_t bytes) const {
    if (patch_.size() - at_ < bytes) {
      throw rom::RomError("the patch is cut short: its record " + std::to_string(record_) + " ends after the file");
    }
  }

  // Checks no bounds: callers make sure the bytes are there first. The bytes 01 02 03 give
  // 0x010203.
  std::uint64_t BigEndian(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | patch_[at_++];
    return value;
  }

  void Record() {
    ++record_;
    Need(5);
    const std::uint64_t offset = BigEndian(3);
    const std::uint64_t size = BigEndian(2);
    if (size == 0) {
      Need(3);
      const std::uint64_t count = BigEndian(2);
      const std::uint8_t value = patch_[at_++];
      // A count of zero fills nothing, yet Reach() still grows a shorter result up to `offset`.
      std::fill_n(Reach(offset, count), count, value);
    } else {
      Need(size);
      std::memcpy(Reach(offset, size), patch_.data() + at_, size);
      at_ += size;
    }
  }

  // Where a record writes `length` bytes, the result grown (with zeros) to
  // hold them.
  std::uint8_t* Reach(std::uint64_t offset, std::uint64_t length) {
    // Checked before the resize, so a refused record allocates nothing. The sum cannot overflow: a
    // 24-bit offset and a 16-bit length come to 0x100FFFE at most.
    if (offset + length > largest_) {
      throw rom::RomError("the patch's record " + std::to_string(record_) + " writes up to byte " +
                          rom::Grouped(static_cast<std::int64_t>(offset + length)) + ", past the largest image (" +
                          Count(largest_) + ")");
    }
    if (out_.size() < offset + length) out_.resize(offset + length, 0);
    // Good only until the next resize, so each record asks for its own pointer.
    return out_.data() + offset;
  }

  rom::ByteView patch_;
  rom::Bytes out_;
  std::uint64_t largest_;
  std::size_t at_ = kMagicSize;
  int record_ = 0;
};

}  // namespace

bool IsIps(rom::ByteView patch) {
  // The size comes first, so memcmp never reads past a short file.
  return patch.size() >= kMagicSize && std::memcmp(patch.data(), "PATCH", kMagicSize) == 0;
}

rom::Bytes ApplyIps(rom::ByteView patch, rom::ByteView base, std::uint64_t largest) {
  if (!IsIps(patch)) throw rom::RomError("it is not an IPS patch (those start with PATCH)");
  return IpsReader(patch, base, largest).Apply();
}

}  // namespace patch
