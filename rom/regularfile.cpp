/*
 * Opens a path and checks the type on the open descriptor, so a path replaced after the open
 * cannot change the answer. Reading then goes by what the file really yields, not by its claimed
 * size.
 */
#include "rom/regularfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace rom {

FileHandle OpenRegularFile(const std::string& path, int access, const Refusal& refusal, struct stat& status) {
  FileHandle file(::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.IsOpen()) {
    // Opening a folder for writing fails here; opening it read-only succeeds and is caught by
    // S_ISDIR below.
    if (errno == EISDIR) refusal.Because("is a folder");
    refusal.BecauseOf(errno);
  }
  if (::fstat(file.Get(), &status) != 0) refusal.BecauseOf(errno);
  if (S_ISDIR(status.st_mode)) refusal.Because("is a folder");
  if (!S_ISREG(status.st_mode)) refusal.Because("is not a regular file");
  return file;
}

Bytes ReadAtMost(const FileHandle& file, std::size_t sizeHint, std::size_t most, const Refusal& refusal) {
  // With `most` 10 the limit is 11, so a 25-byte file returns 11 bytes.
  const std::size_t limit = most + 1;
  // One byte beyond the claimed size, for the read that finds the end.
  Bytes bytes(std::min(limit, sizeHint + 1));
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got == limit) break;
      bytes.resize(std::min(limit, std::max(2 * got, got + 4096)));
    }
    const ssize_t count = ::pread(file.Get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) refusal.BecauseOf(errno);
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace rom
