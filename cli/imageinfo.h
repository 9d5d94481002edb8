// What an image holds for the editors, and what is wrong with it: the facts
// `vanto info` prints and `vanto verify` judges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rom/bytes.h"
#include "rom/checksum.h"

namespace cli {

struct GraphicsFileInfo {
  unsigned file = 0;
  std::int64_t offset = 0;
  std::uint32_t address = 0;
};

struct TableInfo {
  std::string editor;   // "map" or "change table"
  std::string name;     // "the map's low-byte stream"
  std::string storage;  // "raw" or "run-length stream"
  std::int32_t bankField = 0;
  std::int32_t addressField = 0;
  std::uint32_t address = 0;          // as the fields hold it
  std::int64_t offset = 0;            // the file offset it names
  std::optional<std::int64_t> bytes;  // what the table occupies, when it can be read
};

struct ImageInfo {
  std::int64_t size = 0;
  std::string header;    // whether the image starts with a copier header
  std::string sizeStep;  // the known size it has, and what a save may grow it to
  std::vector<GraphicsFileInfo> graphics;
  std::vector<TableInfo> tables;
  std::int64_t freeBytes = 0;       // zero bytes a save may use, in all banks
  std::int64_t largestFreeRun = 0;  // the longest run of them inside one bank
  std::int64_t largestFreeRunAt = 0;
  std::vector<std::string> problems;  // empty when both editors read it all
  // The cartridge header's checksum, or why there is none.
  std::optional<rom::ImageChecksum> checksum;
  std::string noChecksum;
};

// `image` as the data layer reads it (a copier header always in front);
// `fileSize` of the file it came from, which has none when its size is a
// whole number of banks.
ImageInfo InspectImage(rom::ByteView image, std::int64_t fileSize);

std::string InfoText(const ImageInfo& info);
std::string InfoJson(const ImageInfo& info);
// "checksum $1234, complement $EDCB: they match the contents" or what they
// should be.
std::string ChecksumText(const rom::ImageChecksum& checksum);

}  // namespace cli
