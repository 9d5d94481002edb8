// The bytes a change of an image in memory overwrites, kept so that the
// image can be put back as it was: a few small ranges, never a copy of the
// whole image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rom/bytes.h"

namespace rom {

// Puts `image` back as it was (its bytes and its size) when it ends,
// unless Keep() was called: a change that throws half done leaves the
// image unchanged.
class UndoLog {
 public:
  explicit UndoLog(Bytes& image) : image_(image), size_(image.size()) {}
  UndoLog(const UndoLog&) = delete;
  UndoLog& operator=(const UndoLog&) = delete;
  ~UndoLog();

  // Call before bytes [at, at + length) of the image change.
  void Remember(std::int64_t at, std::int64_t length);
  // The change is complete: the image stays as it is now.
  void Keep() { kept_ = true; }

 private:
  struct Saved {
    std::size_t at;
    Bytes bytes;
  };
  Bytes& image_;
  std::size_t size_;
  std::vector<Saved> saved_;
  bool kept_ = false;
};

}  // namespace rom
