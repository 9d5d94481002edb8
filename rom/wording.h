// How the data layer words its messages, so that every refusal reads the
// same way: "Cannot open demo.smc: No such file or directory".
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "rom/bytes.h"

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
  [[noreturn]] void RefuseBecause(const std::string& reason) const;
  // The system's own words for an error number ("Permission denied").
  [[noreturn]] void RefuseBecauseOf(int error) const;

  const std::string& Path() const { return path_; }

 private:
  std::string verb_;
  std::string path_;
};

// Runs one load or save of a file (`task`: "load it", "save it"). Every
// failure, of any kind, leaves as a RomError naming the file: an exception
// that escaped would end the program, and the user's edits with it.
template <typename Step>
auto RefusingEveryFailure(const Refusal& refusal, const std::string& task, Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    refusal.RefuseBecause("there is not enough memory to " + task);
  } catch (const RomError&) {
    throw;
  } catch (const std::exception& error) {
    refusal.RefuseBecause(std::string("unexpected error (") + error.what() + ")");
  }
}

}  // namespace rom
