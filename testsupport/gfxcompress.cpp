// A greedy compressor for the game's graphics format. At each position it
// weighs the three fills and the longest copy from earlier output against
// plain bytes and takes whichever saves the most; bytes nothing saves on
// gather into direct copies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "testsupport/imagebuilder.h"

namespace testsupport {
namespace {

using Plain = std::span<const std::uint8_t>;

enum Command : unsigned { kDirectCopy = 0, kByteFill = 1, kWordFill = 2, kIncreasingFill = 3, kCopy = 4 };

constexpr std::size_t kShortMaxLength = 32;
constexpr std::size_t kLongMaxLength = 1024;
constexpr std::size_t kMaxCopyOffset = 0xFFFF;
constexpr std::uint8_t kEndMarker = 0xFF;

struct Chunk {
  Command command = kDirectCopy;
  std::size_t length = 0;
  std::size_t source = 0;  // copies only: offset into the output
};

std::size_t HeaderSize(std::size_t length) { return length <= kShortMaxLength ? 1 : 2; }

std::size_t OperandSize(const Chunk& chunk) {
  switch (chunk.command) {
    case kDirectCopy: return chunk.length;
    case kByteFill:
    case kIncreasingFill: return 1;
    case kWordFill:
    case kCopy: return 2;
  }
  return chunk.length;
}

// Bytes saved against storing the chunk's output as a direct copy.
std::ptrdiff_t Saving(const Chunk& chunk) {
  return static_cast<std::ptrdiff_t>(chunk.length) -
         static_cast<std::ptrdiff_t>(HeaderSize(chunk.length) + OperandSize(chunk));
}

std::size_t Available(Plain plain, std::size_t at) { return std::min(plain.size() - at, kLongMaxLength); }

// Length of the run from `at` that matches expected(k) at every step k.
template <typename Expected>
std::size_t RunLength(Plain plain, std::size_t at, Expected expected) {
  const std::size_t limit = Available(plain, at);
  std::size_t length = 0;
  while (length < limit && plain[at + length] == expected(length)) {
    ++length;
  }
  return length;
}

Chunk ByteFill(Plain plain, std::size_t at) {
  const std::uint8_t value = plain[at];
  return {kByteFill, RunLength(plain, at, [&](std::size_t) { return value; })};
}

Chunk WordFill(Plain plain, std::size_t at) {
  if (plain.size() - at < 2) {
    return {kWordFill, 0};
  }
  const std::uint8_t even = plain[at];
  const std::uint8_t odd = plain[at + 1];
  return {kWordFill, RunLength(plain, at, [&](std::size_t k) { return k % 2 == 0 ? even : odd; })};
}

Chunk IncreasingFill(Plain plain, std::size_t at) {
  const std::uint8_t first = plain[at];
  return {kIncreasingFill, RunLength(plain, at, [&](std::size_t k) { return static_cast<std::uint8_t>(first + k); })};
}

// The copy source may overlap the bytes being written: the output equals
// the plain bytes, so comparing plain against plain models the repetition.
Chunk LongestCopy(Plain plain, std::size_t at) {
  Chunk best{kCopy, 0, 0};
  const std::size_t limit = Available(plain, at);
  const std::size_t first = at > kMaxCopyOffset ? at - kMaxCopyOffset : 0;
  for (std::size_t source = first; source < at && best.length < limit; ++source) {
    std::size_t length = 0;
    while (length < limit && plain[source + length] == plain[at + length]) {
      ++length;
    }
    if (length > best.length) {
      best = {kCopy, length, source};
    }
  }
  return best;
}

std::optional<Chunk> BestChunk(Plain plain, std::size_t at, bool literalPending) {
  std::optional<Chunk> best;
  // Interrupting a direct copy costs the header of the one that resumes.
  std::ptrdiff_t bestSaving = literalPending ? 1 : 0;
  for (const Chunk& candidate :
       {ByteFill(plain, at), WordFill(plain, at), IncreasingFill(plain, at), LongestCopy(plain, at)}) {
    if (candidate.length > 0 && Saving(candidate) > bestSaving) {
      best = candidate;
      bestSaving = Saving(candidate);
    }
  }
  return best;
}

void EmitHeader(rom::Bytes& out, Command command, std::size_t length) {
  const std::size_t stored = length - 1;
  if (length <= kShortMaxLength) {
    out.push_back(static_cast<std::uint8_t>(command << 5 | stored));
  } else {
    out.push_back(static_cast<std::uint8_t>(0xE0 | command << 2 | stored >> 8));
    out.push_back(static_cast<std::uint8_t>(stored & 0xFF));
  }
}

void EmitChunk(rom::Bytes& out, Plain plain, std::size_t at, const Chunk& chunk) {
  EmitHeader(out, chunk.command, chunk.length);
  switch (chunk.command) {
    case kDirectCopy:
      out.insert(out.end(), plain.begin() + static_cast<std::ptrdiff_t>(at),
                 plain.begin() + static_cast<std::ptrdiff_t>(at + chunk.length));
      break;
    case kByteFill:
    case kIncreasingFill: out.push_back(plain[at]); break;
    case kWordFill:
      out.push_back(plain[at]);
      out.push_back(plain[at + 1]);
      break;
    case kCopy:  // the offset is stored high byte first
      out.push_back(static_cast<std::uint8_t>(chunk.source >> 8));
      out.push_back(static_cast<std::uint8_t>(chunk.source & 0xFF));
      break;
  }
}

}  // namespace

rom::Bytes CompressGraphics(std::span<const std::uint8_t> plain) {
  rom::Bytes out;
  std::size_t literalStart = 0;
  std::size_t at = 0;
  const auto flushLiteral = [&] {
    while (literalStart < at) {
      const std::size_t length = std::min(at - literalStart, kLongMaxLength);
      EmitChunk(out, plain, literalStart, {kDirectCopy, length});
      literalStart += length;
    }
  };
  while (at < plain.size()) {
    const std::optional<Chunk> chunk = BestChunk(plain, at, literalStart < at);
    if (!chunk) {
      ++at;
      continue;
    }
    flushLiteral();
    EmitChunk(out, plain, at, *chunk);
    at += chunk->length;
    literalStart = at;
  }
  flushLiteral();
  out.push_back(kEndMarker);
  return out;
}

}  // namespace testsupport
