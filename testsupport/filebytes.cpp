/*
 * Replaces a file's contents with the given bytes, checking the stream only after closing it, so a
 * failed open, write or flush throws.
 */
#include "testsupport/filebytes.h"

#include <stdexcept>

namespace testsupport {

void WriteFile(const std::string& path, const rom::Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    throw std::runtime_error("Cannot write file " + path);
  }
}

}  // namespace testsupport
