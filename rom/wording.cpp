/*
 * Builds the message texts out of numbers, addresses and reasons, and turns a refusal into a
 * thrown error.
 */
#include "rom/wording.h"

#include <cstdio>
#include <cstring>

#include "rom/bytes.h"

namespace rom {

std::string Grouped(std::int64_t number) {
  const std::string digits = std::to_string(number < 0 ? -number : number);
  std::string grouped = number < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits is left: 1234567 gets one at i = 1 and at i
    // = 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string ByteCount(std::int64_t count) { return Grouped(count) + (count == 1 ? " byte" : " bytes"); }

std::string AddressText(std::uint32_t address) {
  char text[16];
  // 0x7F8000 gives "$7F:8000"; bits above the 24th are dropped.
  std::snprintf(text, sizeof text, "$%02X:%04X", static_cast<unsigned>(address >> 16 & 0xFF),
                static_cast<unsigned>(address & 0xFFFF));
  return text;
}

void Refusal::RefuseBecause(const std::string& reason) const { throw RomError(Message(reason)); }

void Refusal::RefuseBecauseOf(int error) const { RefuseBecause(std::strerror(error)); }

}  // namespace rom
