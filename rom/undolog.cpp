/*
 * Rolls an image back from saved byte ranges unless the change was kept.
 */
#include "rom/undolog.h"

#include <algorithm>

namespace rom {

UndoLog::~UndoLog() {
  if (kept_) return;
  // Newest first: where ranges overlap, the bytes saved earliest are written last and win.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
    std::copy(it->bytes.begin(), it->bytes.end(), image_.begin() + static_cast<std::ptrdiff_t>(it->at));
  image_.resize(size_);
}

void UndoLog::Remember(std::int64_t at, std::int64_t length) {
  const auto from = static_cast<std::size_t>(at);
  saved_.push_back({from, Bytes(image_.begin() + at, image_.begin() + at + length)});
}

}  // namespace rom
