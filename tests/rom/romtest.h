// What the data layer's tests share besides the helpers of testsupport/
// (which this brings in: scratch folders, a file's bytes, a step run in a
// child): an environment variable set for a while, patterned bytes, a
// file's mode, a step's refusal, the tables a load reads, a save that asks
// nothing and a test run for each case in a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rom/bytes.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/save.h"
#include "testsupport/childprocess.h"
#include "testsupport/filebytes.h"
#include "testsupport/scratchfolder.h"

namespace romtest {

// A test run once for each of its cases, each in a scratch folder of its
// own.
template <typename Case>
class CaseInScratchFolder : public ::testing::TestWithParam<Case> {
 protected:
  testsupport::ScratchFolder folder_;
};

// An environment variable set (or, given nothing, unset) for as long as
// this object lives, then put back as it was.
class EnvironmentVariable {
 public:
  EnvironmentVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    Set(value);
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
  ~EnvironmentVariable() { Set(old_); }

 private:
  void Set(const std::optional<std::string>& value) const {
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

  std::string name_;
  std::optional<std::string> old_;
};

inline rom::Bytes Pattern(std::size_t size, std::uint8_t seed) {
  rom::Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return bytes;
}

inline unsigned Mode(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

// The message of the RomError a step raises, or "no error".
inline std::string ErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const rom::RomError& error) {
    return error.what();
  }
  return "no error";
}

// The tables of `layout` in the image at `path`, as a load reads them.
inline std::vector<rom::Bytes> LoadedTables(const std::string& path, const rom::ProgramLayout& layout) {
  return rom::EntriesOf(rom::LoadRom(path, layout).tables);
}

// A save that must go through without asking anything: a question is a
// failure of the test like any refusal.
inline void Save(const std::string& path, const rom::ProgramLayout& layout, const std::vector<rom::Bytes>& tables) {
  if (const auto question = rom::SaveTables(path, layout, tables)) {
    throw rom::RomError("the save asked: " + question->text);
  }
}

}  // namespace romtest
