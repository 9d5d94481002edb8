// BPS patches, as the published format lays them out: "BPS1", the sizes of
// the source, the target and the metadata as variable-length numbers, the
// metadata, the actions that build the target from its first byte to its
// last, and three CRC-32s (source, target, and the patch up to its own).
//
// Each action is a number, (length - 1) << 2 | kind, and for the copies a
// signed offset (magnitude << 1 | sign) that moves the copy's cursor:
//   SourceRead  copies the source's bytes at the position being written;
//   TargetRead  takes `length` bytes from the patch;
//   SourceCopy  copies from the source at its cursor;
//   TargetCopy  copies from the target written so far at its cursor, a byte
//               at a time, so it may overlap what it writes (a run).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rom/bytes.h"

namespace patch {

enum class BpsAction : std::uint8_t { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };

// A patch that turns `source` into `target`, with `metadata` (UTF-8 text)
// in its header. Unchanged stretches are SourceRead, moved ones SourceCopy,
// repeats and runs TargetCopy, and only what is found nowhere is spelt out.
rom::Bytes CreateBps(rom::ByteView source, rom::ByteView target, std::string_view metadata);

// What a patch's header and its last twelve bytes say.
struct BpsFacts {
  std::uint64_t sourceSize = 0;
  std::uint64_t targetSize = 0;
  std::string metadata;
  std::uint32_t sourceCrc = 0;
  std::uint32_t targetCrc = 0;
  std::size_t actionsBegin = 0;  // the actions lie in the patch's bytes [begin, end)
  std::size_t actionsEnd = 0;
};

bool IsBps(rom::ByteView patch);

// Checks the patch's own CRC-32 first, then reads its header. Throws
// rom::RomError "damaged patch: <what>" when either is wrong, and refuses
// a target larger than `largestTarget`.
BpsFacts ReadBpsFacts(rom::ByteView patch, std::uint64_t largestTarget);

// Builds the target from `source`, which the caller has checked against
// the patch's source size and CRC-32. Throws rom::RomError "damaged patch:
// <what>" when an action reaches outside the source, the target or the
// patch, and when the result's CRC-32 is not the patch's.
rom::Bytes ApplyBps(rom::ByteView patch, const BpsFacts& facts, rom::ByteView source);

}  // namespace patch
