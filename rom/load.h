// The one load path of both editors: reading an editor's tables, the
// overworld tile sheet and the palettes out of an image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/imagefile.h"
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
// Just the entries of each table.
std::vector<Bytes> EntriesOf(const std::vector<LoadedTable>& tables);

// Everything a load gives an editor.
struct LoadedRom {
  TilesAndPalettes graphics;
  std::vector<LoadedTable> tables;
  std::string image;  // the file's resolved path: the image it came from
};

// Decodes a whole image in memory: tile sheet, tables, palettes.
LoadedRom DecodeRom(ByteView image, const ProgramLayout& layout);
// Reads into `file` what decoding its image looks at: the graphics pointer
// tables and the palettes at its start, the tables' pointer fields, and
// every stream they point at, each in a window grown until the stream ends
// inside it. False when the file is best read whole: one too short to be
// an image (its end, not its size, then tells what it holds) or one that
// changed since it was opened.
bool ReadWhatDecodingReads(ImageFileForLoading& file, const ProgramLayout& layout);

// Reads the file and decodes it; nothing is kept unless everything
// succeeds. Only the parts of the file decoding looks at are read (a small
// or changing file is read whole), with the same result as decoding it
// whole. Every failure, of any kind, is a RomError that names the file:
// "Cannot open <path>: <why>" when it cannot be read, "Cannot load <path>:
// <what is wrong with the image>" when it is no image the editor can use.
LoadedRom LoadRom(const std::string& path, const ProgramLayout& layout);

}  // namespace rom
