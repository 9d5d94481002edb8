// An applier for BPS and IPS patches written for the tests from the
// published descriptions of the two formats alone, sharing no code with the
// program's: no Debian package applies either format, so every patch the
// program makes is checked against this one. It also lists what a patch
// holds (BPS actions, IPS records), so tests can see how a patch says
// what it says.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace reference {

using Bytes = std::vector<std::uint8_t>;

// The CRC-32 of the published formats, bit by bit (reflected polynomial
// 0xEDB88320, all ones in and out).
inline std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
inline std::uint32_t Crc32(const Bytes& bytes) { return Crc32(bytes.data(), bytes.size()); }

struct BpsAction {
  int kind = 0;  // 0 SourceRead, 1 TargetRead, 2 SourceCopy, 3 TargetCopy
  std::uint64_t length = 0;
  std::int64_t offset = 0;  // the copies' relative offset
};

struct BpsResult {
  std::string error;  // empty when the patch applied
  Bytes target;
  std::string metadata;
  std::vector<BpsAction> actions;
};

// Applies a BPS patch as its description says: "BPS1", then numbers
// (7 bits a byte, low first, top bit ends, each longer form offset by the
// count of the shorter ones), source size, target size, metadata size and
// metadata, the actions up to the last 12 bytes, then the CRC-32s of the
// source, the target and the patch before its last 4 bytes, little-endian.
inline BpsResult ApplyBps(const Bytes& patch, const Bytes& source) {
  BpsResult result;
  auto fail = [&](const std::string& why) {
    result.error = why;
    return result;
  };
  if (patch.size() < 4 + 3 + 12 || std::memcmp(patch.data(), "BPS1", 4) != 0) return fail("not a BPS patch");
  const std::size_t end = patch.size() - 12;
  auto word = [&](std::size_t at) {
    return std::uint32_t(patch[at]) | std::uint32_t(patch[at + 1]) << 8 | std::uint32_t(patch[at + 2]) << 16 |
           std::uint32_t(patch[at + 3]) << 24;
  };
  if (Crc32(patch.data(), patch.size() - 4) != word(patch.size() - 4)) return fail("patch checksum");
  std::size_t at = 4;
  auto number = [&]() -> std::optional<std::uint64_t> {
    std::uint64_t data = 0, shift = 1;
    while (at < end) {
      const std::uint8_t x = patch[at++];
      data += (x & 0x7f) * shift;
      if (x & 0x80) return data;
      shift <<= 7;
      data += shift;
    }
    return std::nullopt;
  };
  const auto sourceSize = number();
  const auto targetSize = number();
  const auto metadataSize = number();
  if (!sourceSize || !targetSize || !metadataSize || *metadataSize > end - at) return fail("header");
  result.metadata.assign(reinterpret_cast<const char*>(patch.data() + at), *metadataSize);
  at += *metadataSize;
  if (*sourceSize != source.size() || Crc32(source) != word(end)) return fail("source");
  if (*targetSize > (std::uint64_t{1} << 26)) return fail("target size");
  Bytes& target = result.target;
  target.assign(*targetSize, 0);
  std::uint64_t output = 0, sourceRelative = 0, targetRelative = 0;
  while (at < end) {
    const auto data = number();
    if (!data) return fail("action cut short");
    BpsAction action{int(*data & 3), (*data >> 2) + 1, 0};
    if (action.length > target.size() - output) return fail("action past the target");
    if (action.kind == 0) {
      if (output + action.length > source.size()) return fail("source read past the source");
      for (std::uint64_t i = 0; i < action.length; ++i, ++output) target[output] = source[output];
    } else if (action.kind == 1) {
      if (action.length > end - at) return fail("target read past the patch");
      for (std::uint64_t i = 0; i < action.length; ++i) target[output++] = patch[at++];
    } else {
      const auto encoded = number();
      if (!encoded) return fail("offset cut short");
      action.offset = (*encoded & 1 ? -1 : 1) * std::int64_t(*encoded >> 1);
      std::uint64_t& relative = action.kind == 2 ? sourceRelative : targetRelative;
      relative += std::uint64_t(action.offset);
      const Bytes& from = action.kind == 2 ? source : target;
      const std::uint64_t limit = action.kind == 2 ? source.size() : output;
      for (std::uint64_t i = 0; i < action.length; ++i) {
        if (relative >= limit + (action.kind == 3 ? i : 0)) return fail("copy outside");
        target[output++] = from[relative++];
      }
    }
    result.actions.push_back(action);
  }
  if (output != target.size()) return fail("target not filled");
  if (Crc32(target) != word(end + 4)) return fail("target checksum");
  return result;
}

struct IpsRecord {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;  // bytes written
  bool run = false;        // a run-length record
};

struct IpsResult {
  std::string error;
  Bytes target;
  std::vector<IpsRecord> records;
  std::optional<std::uint32_t> truncatedTo;
};

// Applies an IPS patch as its description says: "PATCH", records of a
// 3-byte offset and a 2-byte size (big-endian) and the bytes, a size of 0
// meaning a 2-byte count and a byte to repeat, "EOF", and optionally a
// 3-byte size to truncate the file to. Writing past the end extends the
// file with zeros.
inline IpsResult ApplyIps(const Bytes& patch, const Bytes& base) {
  IpsResult result;
  result.target = base;
  auto fail = [&](const std::string& why) {
    result.error = why;
    return result;
  };
  if (patch.size() < 8 || std::memcmp(patch.data(), "PATCH", 5) != 0) return fail("not an IPS patch");
  std::size_t at = 5;
  auto take = [&](int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | patch[at++];
    return value;
  };
  for (;;) {
    if (patch.size() - at < 3) return fail("no EOF");
    if (std::memcmp(patch.data() + at, "EOF", 3) == 0) {
      at += 3;
      break;
    }
    if (patch.size() - at < 5) return fail("record cut short");
    IpsRecord record{take(3), take(2), false};
    Bytes bytes;
    if (record.size == 0) {
      if (patch.size() - at < 3) return fail("record cut short");
      record.run = true;
      record.size = take(2);
      bytes.assign(record.size, patch[at++]);
    } else {
      if (patch.size() - at < record.size) return fail("record cut short");
      bytes.assign(patch.begin() + std::ptrdiff_t(at), patch.begin() + std::ptrdiff_t(at + record.size));
      at += record.size;
    }
    if (result.target.size() < record.offset + record.size) result.target.resize(record.offset + record.size, 0);
    std::copy(bytes.begin(), bytes.end(), result.target.begin() + record.offset);
    result.records.push_back(record);
  }
  if (patch.size() - at == 3) {
    result.truncatedTo = take(3);
    result.target.resize(*result.truncatedTo);
  } else if (patch.size() != at) {
    return fail("bytes after EOF");
  }
  return result;
}

// Writes BPS patches action by action, for tests that need a patch the
// program would never make (every action kind at will, damaged ones).
class BpsWriter {
 public:
  BpsWriter(std::uint64_t sourceSize, std::uint64_t targetSize, const std::string& metadata = "") {
    bytes_ = {'B', 'P', 'S', '1'};
    Number(sourceSize);
    Number(targetSize);
    Number(metadata.size());
    bytes_.insert(bytes_.end(), metadata.begin(), metadata.end());
  }

  void Number(std::uint64_t data) {
    for (;;) {
      const std::uint8_t x = data & 0x7f;
      data >>= 7;
      if (data == 0) {
        bytes_.push_back(0x80 | x);
        return;
      }
      bytes_.push_back(x);
      data--;
    }
  }
  void Action(int kind, std::uint64_t length) { Number((length - 1) << 2 | std::uint64_t(kind)); }
  void SourceRead(std::uint64_t length) { Action(0, length); }
  void TargetRead(const Bytes& literal) {
    Action(1, literal.size());
    bytes_.insert(bytes_.end(), literal.begin(), literal.end());
  }
  void SourceCopy(std::int64_t offset, std::uint64_t length) { Copy(2, offset, length); }
  void TargetCopy(std::int64_t offset, std::uint64_t length) { Copy(3, offset, length); }

  // The three checksums; the patch's own is right unless told otherwise.
  Bytes Finish(std::uint32_t sourceCrc, std::uint32_t targetCrc, std::uint32_t spoilPatchCrc = 0) const {
    Bytes patch = bytes_;
    Word(patch, sourceCrc);
    Word(patch, targetCrc);
    Word(patch, Crc32(patch) ^ spoilPatchCrc);
    return patch;
  }

 private:
  void Copy(int kind, std::int64_t offset, std::uint64_t length) {
    Action(kind, length);
    Number(std::uint64_t(offset < 0 ? -offset : offset) << 1 | (offset < 0 ? 1 : 0));
  }
  static void Word(Bytes& patch, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) patch.push_back(std::uint8_t(word >> shift));
  }

  Bytes bytes_;
};

}  // namespace reference
