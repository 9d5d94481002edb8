/*
 * Converts between file offsets and console addresses by splitting each into a bank and a place
 * within that bank.
 */
#include "rom/address.h"

namespace rom {

namespace {
constexpr std::int64_t kBankStartAddress = 0x8000;
}  // namespace

std::int64_t RomOffset(std::uint32_t address) {
  const std::int64_t bank = address >> 16;
  const std::int64_t inBank = address & 0xFFFF;
  // $01:8000 gives 33280 + 32768 - 32768 = 33280, the first byte of bank 1.
  return BankStart(bank) + inBank - kBankStartAddress;
}

std::uint32_t SnesAddress(std::int64_t fileOffset) {
  const std::int64_t bank = BankOf(fileOffset);
  const std::int64_t inBank = fileOffset - BankStart(bank) + kBankStartAddress;
  return static_cast<std::uint32_t>(bank * 65536 + inBank);
}

std::int64_t BankOf(std::int64_t fileOffset) { return (fileOffset - kHeaderSize) / kBankSize; }

}  // namespace rom
