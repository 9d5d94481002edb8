// The byte buffers every routine of the data layer works on, and the one
// error it raises.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace rom {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Every failure of the data layer: the message is meant for the user.
class RomError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A half-open byte range of the image.
struct Extent {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::int64_t end() const { return offset + length; }
};

}  // namespace rom
