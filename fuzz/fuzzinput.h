// What every fuzz target shares: reading a fuzz input from the front, and
// stopping the run at the first broken property so that libFuzzer keeps the
// input that broke it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#define FUZZ_REQUIRE(condition)                                                              \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "broken property: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)

namespace fuzz {

// Hands out the input's bytes in order; once it is used up every further
// byte reads as zero, so a short input still describes a whole case.
class FuzzInput {
 public:
  explicit FuzzInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Empty() const { return next_ >= bytes_.size(); }
  std::size_t Left() const { return Empty() ? 0 : bytes_.size() - next_; }

  std::uint8_t Byte() { return Empty() ? 0 : bytes_[next_++]; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
  std::uint32_t Triple() { return std::uint32_t{Word()} | std::uint32_t{Byte()} << 16; }

  // Everything not read yet.
  std::span<const std::uint8_t> Rest() {
    const std::span<const std::uint8_t> rest = bytes_.subspan(Empty() ? bytes_.size() : next_);
    next_ = bytes_.size();
    return rest;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

}  // namespace fuzz
