// Applying arbitrary BPS and IPS patches to a small base, and making and
// applying patches between arbitrary pairs.
//
// Input: a mode byte, then
//   0: the base's length (a byte), the base, and a BPS patch's bytes after
//      "BPS1" up to its checksums, which are filled in (the base's, none
//      for the target, the patch's own), so that the actions are reached;
//   1: the base's length, the base, and an IPS patch's bytes after "PATCH";
//   2: where the source ends (two bytes), the source, and the target.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzinput.h"
#include "patch/bps.h"
#include "patch/crc32.h"
#include "patch/ips.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kLargest = 1 << 16;

void AppendWord(Bytes& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

void ApplyBps(const Bytes& base, std::span<const std::uint8_t> body) {
  Bytes patch{'B', 'P', 'S', '1'};
  patch.insert(patch.end(), body.begin(), body.end());
  AppendWord(patch, patch::Crc32(base));
  AppendWord(patch, 0);
  AppendWord(patch, patch::Crc32(patch));
  try {
    const patch::BpsFacts facts = patch::ReadBpsFacts(patch, kLargest);
    FUZZ_REQUIRE(facts.targetSize <= kLargest);
    FUZZ_REQUIRE(facts.actionsBegin <= facts.actionsEnd && facts.actionsEnd <= patch.size());
    const Bytes target = patch::ApplyBps(patch, facts, base);
    FUZZ_REQUIRE(target.size() == facts.targetSize && patch::Crc32(target) == 0);
  } catch (const rom::RomError&) {
  }
}

void ApplyIps(const Bytes& base, std::span<const std::uint8_t> body) {
  Bytes patch{'P', 'A', 'T', 'C', 'H'};
  patch.insert(patch.end(), body.begin(), body.end());
  try {
    FUZZ_REQUIRE(patch::ApplyIps(patch, base, kLargest).size() <= kLargest);
  } catch (const rom::RomError&) {
  }
}

void RoundTrip(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target) {
  const Bytes expected(target.begin(), target.end());
  const Bytes bps = patch::CreateBps(source, target, "fuzz");
  FUZZ_REQUIRE(patch::ApplyBps(bps, patch::ReadBpsFacts(bps, target.size()), source) == expected);
  const Bytes ips = patch::CreateIps(source, target);
  FUZZ_REQUIRE(patch::ApplyIps(ips, source, target.size()) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(std::span(data, size));
  const int mode = in.Byte() % 3;
  if (mode == 2) {
    const std::size_t split = in.Word();
    const std::span<const std::uint8_t> rest = in.Rest();
    const std::size_t end = std::min(split, rest.size());
    RoundTrip(rest.first(end), rest.subspan(end));
    return 0;
  }
  const std::size_t baseSize = in.Byte();
  const std::span<const std::uint8_t> rest = in.Rest();
  const std::size_t end = std::min(baseSize, rest.size());
  const Bytes base(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(end));
  if (mode == 0)
    ApplyBps(base, rest.subspan(end));
  else
    ApplyIps(base, rest.subspan(end));
  return 0;
}
