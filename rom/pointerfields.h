// The places where the game keeps pointers the editors follow: the three
// graphics pointer tables, and the seven fields through which it finds the
// two editors' tables (a bank byte and a little-endian 16-bit address each;
// the map's two streams share one bank byte).
#pragma once

#include <cstdint>
#include <string>

#include "rom/bytes.h"

namespace rom {

constexpr std::int32_t kMapBankField = 155257;           // $04:DC79
constexpr std::int32_t kMapLowAddressField = 155250;     // $04:DC72
constexpr std::int32_t kMapHighAddressField = 155277;    // $04:DC8D
constexpr std::int32_t kBlockLowBankField = 157360;      // $04:E4B0
constexpr std::int32_t kBlockLowAddressField = 157371;   // $04:E4BB
constexpr std::int32_t kBlockHighBankField = 155466;     // $04:DD4A
constexpr std::int32_t kBlockHighAddressField = 155461;  // $04:DD45

struct PointerField {
  std::int32_t bankAt;
  std::int32_t addressAt;
};

constexpr PointerField MapLowPointer{kMapBankField, kMapLowAddressField};
constexpr PointerField MapHighPointer{kMapBankField, kMapHighAddressField};
constexpr PointerField BlockLowPointer{kBlockLowBankField, kBlockLowAddressField};
constexpr PointerField BlockHighPointer{kBlockHighBankField, kBlockHighAddressField};

// The SNES address the fields hold, as stored. Throws RomError when the
// fields lie past the image end.
std::uint32_t StoredAddress(ByteView image, PointerField field, const std::string& what);
// The file offset a pointer names (may be negative or past the end: the
// caller judges it). Throws RomError when the fields lie past the image end.
std::int64_t ReadPointer(ByteView image, PointerField field, const std::string& what);
// Points the field at a file offset; the fields must lie inside the image.
void WritePointer(Bytes& image, PointerField field, std::int64_t fileOffset);

// The graphics file pointer tables: entry n of each belongs to graphics
// file n and holds the low, high and bank byte of its SNES address.
constexpr std::int32_t kGraphicsLowTable = 15250;
constexpr std::int32_t kGraphicsHighTable = 15300;
constexpr std::int32_t kGraphicsBankTable = 15350;

// The SNES address the tables hold for a graphics file, as stored. Throws
// RomError when the pointer tables lie past the end of the image.
std::uint32_t StoredGraphicsAddress(ByteView image, unsigned fileNumber);
// File offset of a graphics file's compressed stream. Throws RomError when
// the pointer tables lie past the end of the image.
std::int64_t GraphicsFileOffset(ByteView image, unsigned fileNumber);
// Points graphics file `fileNumber` at a file offset; the tables must lie
// inside the image.
void WriteGraphicsFileOffset(Bytes& image, unsigned fileNumber, std::int64_t fileOffset);

}  // namespace rom
