// LoROM addressing of a headered image: a 512-byte copier header, then
// 32 KiB banks. Bank k occupies file offsets 512 + 32768k .. 512 + 32768k +
// 32767 and is seen by the console at $k:8000..$k:FFFF.
#pragma once

#include <cstdint>

namespace rom {

constexpr std::int32_t kHeaderSize = 512;
constexpr std::int32_t kBankSize = 32768;

// The bank byte is used unmasked; an address below $8000 lands in bank - 1
// (or before the file).
std::int64_t RomOffset(std::uint32_t address);
std::uint32_t SnesAddress(std::int64_t fileOffset);
// Division truncates, so an offset inside the header still has an address
// ($00:7E00 to $00:7FFF) that RomOffset turns back into it.
std::int64_t BankOf(std::int64_t fileOffset);
// File offset of the first byte of bank `bank`.
constexpr std::int64_t BankStart(std::int64_t bank) { return kHeaderSize + bank * kBankSize; }

}  // namespace rom
