// Free space in an image and its growth: a run of zero bytes that lies in
// one bank, beyond the first 512 KiB, found by the save before it writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "rom/address.h"
#include "rom/bytes.h"

namespace rom {

// Nothing before the end of the first 512 KiB ($10:8000) is ever free space.
constexpr std::int32_t kFreeSpaceStart = 524800;

// Image sizes, copier header included. Only the first three grow.
constexpr std::int32_t kSize512K = 524800;
constexpr std::int32_t kSize1M = 1049088;
constexpr std::int32_t kSize2M = 2097664;
constexpr std::int32_t kSize3M = 3146240;

// One of those sizes, by name, and the size a save grows it to when it has
// no room (its own size for the last, which never grows).
struct SizeStep {
  std::int32_t size;
  const char* name;  // "512 KiB"
  std::int32_t grown;
};
constexpr std::array<SizeStep, 4> kSizeSteps{{
    {kSize512K, "512 KiB", kSize1M},
    {kSize1M, "1 MiB", kSize2M},
    {kSize2M, "2 MiB", kSize3M},
    {kSize3M, "3 MiB", kSize3M},
}};
// The step of that size, or none for any other.
const SizeStep* SizeStepOf(std::int64_t size);

// The pointer fields name a bank with one byte, so nothing at or past the
// start of bank $100 can be pointed at: this is the largest image, copier
// header included. Free space is searched only below it, and larger files
// are refused before they are read.
constexpr std::int64_t kLargestImage = BankStart(0x100);  // 8,389,120 bytes

// First file offset of a run of `length` zero bytes that lies in one bank,
// searched from `from` (never before kFreeSpaceStart), or 0 when there is
// none. Bytes inside an `occupied` extent count as non-zero (live data of
// another table).
std::int64_t FindFreeSpace(ByteView image, std::size_t length, std::span<const Extent> occupied = {},
                           std::int64_t from = kFreeSpaceStart);

// Grows a 512 KiB, 1 MiB or 2 MiB image by one step with zero bytes; any
// other size is left alone. Returns whether the image grew. Every size ends
// where a bank ends, so a run in one bank that was not there before the
// growth lies wholly in the new banks.
bool ExpandRom(Bytes& image);

}  // namespace rom
