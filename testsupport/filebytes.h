// A file's bytes as the tests read and write them, past the data layer.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "rom/bytes.h"

namespace testsupport {

// Writes bytes to a file, replacing it. Throws std::runtime_error when it
// cannot be written.
void WriteFile(const std::string& path, const rom::Bytes& bytes);

// What a file holds; nothing when it cannot be read.
inline rom::Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return rom::Bytes(std::istreambuf_iterator<char>(in), {});
}

// The same as text.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
