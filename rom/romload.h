// The one load path and the one save path of both editors: which tables an
// editor keeps where, reading them out of an image, and relocating them into
// free space of an image on saving.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rom/romimage.h"
#include "rom/tilemaprle.h"
#include "rom/vantogfx.h"

namespace rom {

enum class Storage { Raw, Rle };

struct TableLayout {
  const char* name;      // for messages: "the map's low-byte stream"
  PointerField pointer;
  Storage storage;
  std::size_t entries;
};

// The tables one editor loads and saves, in the order they are read,
// erased and written back to back.
struct ProgramLayout {
  const char* name;
  RleReading reading;
  std::vector<TableLayout> tables;
};

constexpr std::size_t kMapEntries = 8192;     // 32 x 256 cells
constexpr std::size_t kBlockEntries = 3328;   // the change table

// The map: its low and its high byte plane, both run-length streams.
const ProgramLayout& MapLayout();
// The change table: raw low bytes, then the high bytes as a stream.
const ProgramLayout& BlockLayout();
// Both, for reserving the tables an editor does not replace on saving.
const std::vector<const ProgramLayout*>& AllLayouts();

struct LoadedTable {
  Bytes entries;                  // `entries` bytes; zero where a stream ended early
  std::size_t consumedBytes = 0;  // image bytes the table occupies
  std::int64_t offset = 0;        // file offset it was read from
};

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

// The save sequence on an image in memory: measure and erase this editor's
// old tables (never touching bytes of the other editor's live tables or
// anything before the header's end), encode the new ones, find one run of
// free space in one bank (growing the image one step if there is none),
// write them back to back and repoint the game at them. `tables` holds one
// table per layout entry. Throws RomError, leaving `image` unchanged, when
// the old pointers lie past the end or there is no room.
void RelocateInImage(Bytes& image, const ProgramLayout& layout, const std::vector<Bytes>& tables);

// The same on a file: read whole, relocate in memory, replace atomically.
// Any failure leaves the file byte-for-byte as it was.
void RelocateData(const std::string& path, const ProgramLayout& layout,
                  const std::vector<Bytes>& tables);

}  // namespace rom
