// A scratch folder for one test: made fresh and empty, removed with all it
// holds when the test ends.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace testsupport {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = ::testing::TempDir() + "scratchXXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    // Readable by the unprivileged user that some tests switch to.
    std::filesystem::permissions(root_, std::filesystem::perms(0777));
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms(0777), ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  const std::string& Root() const { return root_; }

  // How many files and folders the folder holds (not below them).
  std::size_t ItemCount() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(root_)) ++count;
    return count;
  }

 private:
  std::string root_;
};

}  // namespace testsupport
