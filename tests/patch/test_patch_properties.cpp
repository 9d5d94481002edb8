// For random pairs of files, related as a save or an editing tool relates
// them (bytes changed, stretches inserted, removed, moved or filled, the
// file grown or shrunk) or not at all, a patch made from one to the other
// turns the first into the second, in the program's applier and in the
// independent one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "patch/bps.h"
#include "patch/ips.h"
#include "referencepatcher.h"
#include "rom/bytes.h"

namespace {

class PairMaker {
 public:
  explicit PairMaker(std::uint32_t seed) : random_(seed) {}

  rom::Bytes Source() {
    rom::Bytes bytes;
    const std::size_t size = Below(4) == 0 ? Below(64) : Below(300000);
    while (bytes.size() < size) {
      const std::size_t length = 1 + Below(2000);
      if (Below(3) == 0)
        bytes.insert(bytes.end(), length, static_cast<std::uint8_t>(Below(2) ? 0 : Below(256)));
      else
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(Below(256)));
    }
    bytes.resize(size);
    return bytes;
  }

  rom::Bytes TargetFrom(const rom::Bytes& source) {
    if (Below(8) == 0) return Source();  // unrelated
    rom::Bytes target = source;
    for (std::size_t edits = Below(12); edits > 0; --edits) Edit(target);
    return target;
  }

 private:
  std::size_t Below(std::size_t limit) { return limit == 0 ? 0 : random_() % limit; }

  void Edit(rom::Bytes& bytes) {
    const std::size_t at = Below(bytes.size() + 1);
    const std::size_t length = 1 + Below(Below(2) ? 16 : 5000);
    const auto where = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    const std::size_t room = bytes.size() - at;
    switch (Below(6)) {
      case 0:  // bytes changed
        for (std::size_t i = 0; i < std::min(length, room); ++i)
          bytes[at + i] ^= static_cast<std::uint8_t>(1 + Below(255));
        break;
      case 1: {  // a stretch inserted
        rom::Bytes inserted(length);
        for (auto& byte : inserted) byte = static_cast<std::uint8_t>(Below(256));
        bytes.insert(where, inserted.begin(), inserted.end());
        break;
      }
      case 2:  // a stretch removed
        bytes.erase(where, where + static_cast<std::ptrdiff_t>(std::min(length, room)));
        break;
      case 3: {  // a stretch copied elsewhere, its old place zeroed
        const std::size_t count = std::min(length, room);
        const rom::Bytes moved(where, where + static_cast<std::ptrdiff_t>(count));
        std::fill_n(where, count, 0);
        const std::size_t to = Below(bytes.size() + 1);
        if (to + count > bytes.size()) bytes.resize(to + count, 0);
        std::copy(moved.begin(), moved.end(), bytes.begin() + static_cast<std::ptrdiff_t>(to));
        break;
      }
      case 4:  // filled with one value
        std::fill_n(where, std::min(length, room), static_cast<std::uint8_t>(Below(256)));
        break;
      default:  // grown with zeros, or cut
        bytes.resize(Below(2) ? bytes.size() + length * 8 : at, 0);
        break;
    }
  }

  std::mt19937 random_;
};

TEST(PatchProperties, APatchTurnsItsSourceIntoItsTarget) {
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    PairMaker maker(seed);
    const rom::Bytes source = maker.Source();
    const rom::Bytes target = maker.TargetFrom(source);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + std::to_string(source.size()) + " -> " +
                 std::to_string(target.size()) + " bytes");

    const rom::Bytes bps = patch::CreateBps(source, target, "");
    const reference::BpsResult bpsChecked = reference::ApplyBps(bps, source);
    ASSERT_EQ(bpsChecked.error, "");
    ASSERT_TRUE(bpsChecked.target == target);
    ASSERT_TRUE(patch::ApplyBps(bps, patch::ReadBpsFacts(bps, target.size()), source) == target);

    const rom::Bytes ips = patch::CreateIps(source, target);
    const reference::IpsResult ipsChecked = reference::ApplyIps(ips, source);
    ASSERT_EQ(ipsChecked.error, "");
    ASSERT_TRUE(ipsChecked.target == target);
    ASSERT_TRUE(patch::ApplyIps(ips, source, target.size()) == target);
  }
}

}  // namespace
