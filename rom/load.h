// The one load path of both editors: reading an editor's tables, the
// graphics set and the palettes out of an image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/layout.h"

namespace rom {

struct LoadedTable {
  Bytes entries;                  // `entries` bytes; zero where a stream ended early
  std::size_t consumedBytes = 0;  // image bytes the table occupies
  std::int64_t offset = 0;        // file offset it was read from
};

// The file offset a table's pointer names. Throws RomError naming the table
// when the pointer fields or the offset lie outside the image.
std::int64_t LocateTable(ByteView image, const TableLayout& table);

// The bytes a table at `offset` (inside the image) occupies, cut at the
// end of the image: what its decoder consumes, or its size when raw.
Extent TableExtentAt(ByteView image, std::int64_t offset, const TableLayout& table, RleReading reading);

// Where a table lies in an image and how many bytes it occupies there
// (the bytes its decoder consumes; the table size for raw tables). Throws
// RomError naming the table when its pointer or its data lie past the end.
Extent MeasureTable(ByteView image, const TableLayout& table, RleReading reading);

// Reads an editor's tables into fresh zeroed tables. Throws RomError naming
// what is missing when a pointer or table lies outside the image.
std::vector<LoadedTable> ReadTables(ByteView image, const ProgramLayout& layout);

// Everything a load gives an editor.
struct LoadedRom {
  GraphicsSet graphics;
  std::vector<LoadedTable> tables;
};

// Decodes a whole image in memory: graphics set, tables, palettes.
LoadedRom DecodeRom(ByteView image, const ProgramLayout& layout);
// Reads the file and decodes it; nothing is kept unless everything succeeds.
LoadedRom LoadRom(const std::string& path, const ProgramLayout& layout);

}  // namespace rom
