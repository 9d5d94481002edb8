/*
 * Turns the pointer bytes in an image into file offsets and back. Reads join three separate bytes
 * into an SNES address, which RomOffset translates; writes take the address from SnesAddress and
 * split it again. Both check the bounds first, so a RomError from that check leaves the image
 * unchanged.
 */
#include "rom/pointerfields.h"

#include "rom/address.h"

namespace rom {

namespace {

bool FieldsInside(ByteView image, PointerField field) {
  const auto size = static_cast<std::int64_t>(image.size());
  // The address takes two bytes, so the second is tested as well: in an image of 100 bytes
  // addressAt may be 98 but not 99.
  return field.bankAt >= 0 && field.addressAt >= 0 && field.bankAt < size && field.addressAt + 1 < size;
}

bool GraphicsTablesInside(ByteView image, unsigned fileNumber) {
  // The bank table starts last of the three, so when its entry lies inside the image, the same
  // entry of the low and high tables does too.
  return kGraphicsBankTable + static_cast<std::size_t>(fileNumber) < image.size();
}

}  // namespace

std::uint32_t StoredAddress(ByteView image, PointerField field, const std::string& what) {
  if (!FieldsInside(image, field)) {
    throw RomError("the image is too short to hold the pointer to " + what);
  }
  const auto at = [&](std::int32_t offset) -> std::uint32_t { return image[static_cast<std::size_t>(offset)]; };
  // A bank byte of $05 and address bytes $00 $80 give $058000.
  return at(field.bankAt) << 16 | at(field.addressAt + 1) << 8 | at(field.addressAt);
}

std::int64_t ReadPointer(ByteView image, PointerField field, const std::string& what) {
  return RomOffset(StoredAddress(image, field, what));
}

void WritePointer(Bytes& image, PointerField field, std::int64_t fileOffset) {
  if (!FieldsInside(image, field)) {
    throw RomError("the image is too short to hold a pointer field at " + std::to_string(field.addressAt));
  }
  const std::uint32_t address = SnesAddress(fileOffset);
  // Two fields may share this byte, as the map's do: the later write sets the bank for both, so
  // both targets must lie in one bank.
  image[static_cast<std::size_t>(field.bankAt)] = static_cast<std::uint8_t>(address >> 16);
  image[static_cast<std::size_t>(field.addressAt)] = static_cast<std::uint8_t>(address);
  image[static_cast<std::size_t>(field.addressAt + 1)] = static_cast<std::uint8_t>(address >> 8);
}

std::uint32_t StoredGraphicsAddress(ByteView image, unsigned fileNumber) {
  if (!GraphicsTablesInside(image, fileNumber)) {
    throw RomError("the image is too short to hold the graphics pointer tables");
  }
  return std::uint32_t{image[kGraphicsBankTable + fileNumber]} << 16 |
         std::uint32_t{image[kGraphicsHighTable + fileNumber]} << 8 | image[kGraphicsLowTable + fileNumber];
}

std::int64_t GraphicsFileOffset(ByteView image, unsigned fileNumber) {
  return RomOffset(StoredGraphicsAddress(image, fileNumber));
}

void WriteGraphicsFileOffset(Bytes& image, unsigned fileNumber, std::int64_t fileOffset) {
  if (!GraphicsTablesInside(image, fileNumber)) {
    throw RomError("the image is too short to hold the graphics pointer tables");
  }
  const std::uint32_t address = SnesAddress(fileOffset);
  image[kGraphicsLowTable + fileNumber] = static_cast<std::uint8_t>(address);
  image[kGraphicsHighTable + fileNumber] = static_cast<std::uint8_t>(address >> 8);
  image[kGraphicsBankTable + fileNumber] = static_cast<std::uint8_t>(address >> 16);
}

}  // namespace rom
