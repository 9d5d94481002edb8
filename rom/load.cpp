#include "rom/load.h"

#include <algorithm>
#include <utility>

#include "rom/gfxdecompress.h"
#include "rom/imagefile.h"
#include "rom/palette.h"

namespace rom {

namespace {

// A load reads the graphics pointer tables (up to the largest file number
// of the overworld set) and four overlapping rows of 17 colour words, 7
// words apart.
constexpr std::int64_t kGraphicsTablesEnd =
    kGraphicsBankTable + *std::max_element(kOverworldGraphicsFiles.begin(), kOverworldGraphicsFiles.end()) + 1;
constexpr std::int64_t kShortestLoadableImage = std::max<std::int64_t>(kGraphicsTablesEnd, kOverworldPaletteEnd);

struct TableRead {
  Bytes entries;
  std::size_t consumed = 0;
  bool complete = true;  // false when the image ended before the table did
};

// Reads a table from an offset inside the image, never past its end.
TableRead ReadTableAt(ByteView image, std::int64_t offset, const TableLayout& table,
                      RleReading reading) {
  TableRead read{Bytes(table.entries, 0)};
  const ByteView rest = image.subspan(static_cast<std::size_t>(offset));
  if (table.storage == Storage::Raw) {
    read.consumed = std::min(table.entries, rest.size());
    std::copy_n(rest.begin(), read.consumed, read.entries.begin());
    read.complete = read.consumed == table.entries;
  } else {
    const RleDecodeResult result = DecodeRleStream(rest, read.entries, reading);
    read.consumed = result.consumed;
    read.complete = !result.ranOutOfInput;
  }
  return read;
}

LoadedTable ReadWholeTable(ByteView image, const TableLayout& table, RleReading reading) {
  const std::int64_t offset = LocateTable(image, table);
  TableRead read = ReadTableAt(image, offset, table, reading);
  if (!read.complete) {
    throw RomError(std::string(table.name) + " runs past the end of the image");
  }
  return LoadedTable{std::move(read.entries), read.consumed, offset};
}

}  // namespace

std::int64_t LocateTable(ByteView image, const TableLayout& table) {
  const std::int64_t offset = ReadPointer(image, table.pointer, table.name);
  if (offset < 0 || offset >= static_cast<std::int64_t>(image.size())) {
    throw RomError(std::string(table.name) + " points outside the image");
  }
  return offset;
}

Extent TableExtentAt(ByteView image, std::int64_t offset, const TableLayout& table, RleReading reading) {
  return Extent{offset, static_cast<std::int64_t>(ReadTableAt(image, offset, table, reading).consumed)};
}

Extent MeasureTable(ByteView image, const TableLayout& table, RleReading reading) {
  const LoadedTable loaded = ReadWholeTable(image, table, reading);
  return Extent{loaded.offset, static_cast<std::int64_t>(loaded.consumedBytes)};
}

std::vector<LoadedTable> ReadTables(ByteView image, const ProgramLayout& layout) {
  std::vector<LoadedTable> tables;
  for (const TableLayout& table : layout.tables) {
    tables.push_back(ReadWholeTable(image, table, layout.reading));
  }
  return tables;
}

LoadedRom DecodeRom(ByteView image, const ProgramLayout& layout) {
  if (static_cast<std::int64_t>(image.size()) < kShortestLoadableImage) {
    throw RomError("the image is too short to hold the graphics pointer tables and the palettes");
  }
  LoadedRom loaded;
  loaded.graphics.sheet = LoadGraphicsSet(image, kOverworldGraphicsFiles);
  loaded.tables = ReadTables(image, layout);
  loaded.graphics.palettes = LoadOverworldPalettes(image);
  return loaded;
}

LoadedRom LoadRom(const std::string& path, const ProgramLayout& layout) {
  return DecodeRom(ReadImageFile(path), layout);
}

}  // namespace rom
