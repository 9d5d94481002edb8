// How the data layer words its messages, so that every refusal reads the
// same way: "Cannot open demo.smc: No such file or directory".
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace rom {

// 8389120 as "8,389,120".
std::string Grouped(std::int64_t number);
// "8,389,120 bytes", "1 byte".
std::string ByteCount(std::int64_t count);
// A 24-bit SNES address as the game's hackers write it: "$7F:8000".
std::string AddressText(std::uint32_t address);

// A refusal of one action on one file. Its messages name the file as the
// user gave it, then the reason in plain words.
class Refusal {
 public:
  Refusal(std::string verb, std::string path) : verb_(std::move(verb)), path_(std::move(path)) {}

  std::string Message(const std::string& reason) const { return verb_ + " " + path_ + ": " + reason; }
  // Throws RomError with the message.
  [[noreturn]] void Because(const std::string& reason) const;
  // The system's own words for an error number ("Permission denied").
  [[noreturn]] void BecauseOf(int error) const;

  const std::string& Path() const { return path_; }

 private:
  std::string verb_;
  std::string path_;
};

}  // namespace rom
