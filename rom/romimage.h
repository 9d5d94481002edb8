// Where things lie in a headered LoROM image of the target game: address
// translation, the pointer fields of both editors, free space, growth, the
// image file itself and the save sequence that relocates an editor's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace rom {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Every failure of the data layer: the message is meant for the user.
class RomError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::int32_t kHeaderSize = 512;
constexpr std::int32_t kBankSize = 32768;
// Nothing before the end of the first 512 KiB ($10:8000) is ever free space.
constexpr std::int32_t kFreeSpaceStart = 524800;

// Image sizes, copier header included. Only the first three grow.
constexpr std::int32_t kSize512K = 524800;
constexpr std::int32_t kSize1M = 1049088;
constexpr std::int32_t kSize2M = 2097664;
constexpr std::int32_t kSize3M = 3146240;

// LoROM: bank k occupies file offsets 512 + 32768k .. 512 + 32768k + 32767
// and is seen by the console at $k:8000..$k:FFFF. The bank byte is used
// unmasked; an address below $8000 lands in bank - 1 (or before the file).
std::int64_t RomOffset(std::uint32_t address);
std::uint32_t SnesAddress(std::int64_t fileOffset);
std::int64_t BankOf(std::int64_t fileOffset);

// The seven pointer fields through which the game finds the two editors'
// tables: a bank byte and a little-endian 16-bit address each. The map's two
// streams share one bank byte.
constexpr std::int32_t kMapBankField = 155257;          // $04:DC79
constexpr std::int32_t kMapLowAddressField = 155250;    // $04:DC72
constexpr std::int32_t kMapHighAddressField = 155277;   // $04:DC8D
constexpr std::int32_t kBlockLowBankField = 157360;     // $04:E4B0
constexpr std::int32_t kBlockLowAddressField = 157371;  // $04:E4BB
constexpr std::int32_t kBlockHighBankField = 155466;    // $04:DD4A
constexpr std::int32_t kBlockHighAddressField = 155461; // $04:DD45

struct PointerField {
  std::int32_t bankAt;
  std::int32_t addressAt;
};

constexpr PointerField MapLowPointer{kMapBankField, kMapLowAddressField};
constexpr PointerField MapHighPointer{kMapBankField, kMapHighAddressField};
constexpr PointerField BlockLowPointer{kBlockLowBankField, kBlockLowAddressField};
constexpr PointerField BlockHighPointer{kBlockHighBankField, kBlockHighAddressField};

// The file offset a pointer names (may be negative or past the end: the
// caller judges it). Throws RomError when the fields lie past the image end.
std::int64_t ReadPointer(ByteView image, PointerField field, const std::string& what);
// Points the field at a file offset; the fields must lie inside the image.
void WritePointer(Bytes& image, PointerField field, std::int64_t fileOffset);

// A half-open byte range of the image.
struct Extent {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::int64_t end() const { return offset + length; }
};

// First file offset of a run of `length` zero bytes that lies in one bank,
// searched from kFreeSpaceStart, or 0 when there is none. Bytes inside an
// `occupied` extent count as non-zero (live data of another table).
std::int64_t FindFreeSpace(ByteView image, std::size_t length,
                           std::span<const Extent> occupied = {});

// Grows a 512 KiB, 1 MiB or 2 MiB image by one step with zero bytes; any
// other size is left alone. Returns whether the image grew.
bool ExpandRom(Bytes& image);

// The image file. Loading opens an existing file read-only; saving requires
// an existing file that may be written and never creates one. A file that
// cannot be opened raises RomError("Cannot open file <name>").
Bytes ReadImageFile(const std::string& path);
// Reads an image that is about to be replaced: it is opened for reading and
// writing, so a file that may not be written is refused before any work.
Bytes ReadImageFileForSaving(const std::string& path);
// Replaces the file's contents with `image` atomically: a temporary file in
// the same folder, flushed to disk, renamed over the target (a symbolic link
// is followed to its target, whose permissions are kept). On any failure the
// file is left exactly as it was and RomError is raised.
void ReplaceImageFile(const std::string& path, const Bytes& image);

}  // namespace rom
