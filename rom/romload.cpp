#include "rom/romload.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace rom {

namespace {

// A load reads the graphics pointer tables (up to the largest file number
// of the overworld set) and four overlapping rows of 17 colour words, 7
// words apart.
constexpr std::int64_t kGraphicsTablesEnd =
    kGraphicsBankTable + *std::max_element(kOverworldGraphicsFiles.begin(), kOverworldGraphicsFiles.end()) + 1;
constexpr std::int64_t kPaletteRowsEnd = kOverworldPaletteOffset + 2 * (3 * 7 + 17);
constexpr std::int64_t kShortestLoadableImage = std::max(kGraphicsTablesEnd, kPaletteRowsEnd);

// The file offset a table's pointer names; it must lie inside the image.
std::int64_t LocateTable(ByteView image, const TableLayout& table) {
  const std::int64_t offset = ReadPointer(image, table.pointer, table.name);
  if (offset < 0 || offset >= static_cast<std::int64_t>(image.size())) {
    throw RomError(std::string(table.name) + " points outside the image");
  }
  return offset;
}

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

// The bytes a table occupies now, cut at the end of the image.
Extent OccupiedBy(ByteView image, std::int64_t offset, const TableLayout& table, RleReading reading) {
  return Extent{offset, static_cast<std::int64_t>(ReadTableAt(image, offset, table, reading).consumed)};
}

// The old tables of the editor that saves: they are erased and their
// space may be reused. A pointer that cannot be followed refuses the save.
std::vector<Extent> OldTables(ByteView image, const ProgramLayout& layout) {
  std::vector<Extent> extents;
  for (const TableLayout& table : layout.tables) {
    extents.push_back(OccupiedBy(image, LocateTable(image, table), table, layout.reading));
  }
  return extents;
}

std::optional<std::int64_t> TryLocateTable(ByteView image, const TableLayout& table) {
  try {
    return LocateTable(image, table);
  } catch (const RomError&) {
    return std::nullopt;
  }
}

std::vector<Extent> PointerFields(const ProgramLayout& layout) {
  std::vector<Extent> fields;
  for (const TableLayout& table : layout.tables) {
    fields.push_back({table.pointer.bankAt, 1});
    fields.push_back({table.pointer.addressAt, 2});
  }
  return fields;
}

// The live tables of the other editors and the pointer fields that find
// them, which a save must neither erase nor overwrite (an old table of the
// saver may claim to cover them). A pointer that cannot be followed
// reserves no table.
std::vector<Extent> OtherEditorsTables(ByteView image, const ProgramLayout& saving) {
  std::vector<Extent> extents;
  for (const ProgramLayout* other : AllLayouts()) {
    if (other == &saving) continue;
    for (const TableLayout& table : other->tables) {
      if (const auto offset = TryLocateTable(image, table)) {
        extents.push_back(OccupiedBy(image, *offset, table, other->reading));
      }
    }
    const std::vector<Extent> fields = PointerFields(*other);
    extents.insert(extents.end(), fields.begin(), fields.end());
  }
  return extents;
}

bool InsideAny(std::int64_t offset, const std::vector<Extent>& extents) {
  return std::any_of(extents.begin(), extents.end(), [offset](const Extent& extent) {
    return offset >= extent.offset && offset < extent.end();
  });
}

// Repointing rewrites the saver's pointer fields: where another editor's
// table claims those bytes, the save would change that table.
void RefuseFieldsInside(const std::vector<Extent>& occupied, const ProgramLayout& layout) {
  for (const Extent& field : PointerFields(layout)) {
    for (std::int64_t at = field.offset; at < field.end(); ++at) {
      if (InsideAny(at, occupied)) {
        throw RomError("The pointers to " + std::string(layout.name) +
                       " lie inside another table of the image; saving would damage that table");
      }
    }
  }
}

// The copier header is never written, whatever an old pointer claims.
void Erase(Bytes& image, const Extent& old, const std::vector<Extent>& keep) {
  const std::int64_t from = std::max<std::int64_t>(old.offset, kHeaderSize);
  const std::int64_t to = std::min(old.end(), static_cast<std::int64_t>(image.size()));
  for (std::int64_t offset = from; offset < to; ++offset) {
    if (!InsideAny(offset, keep)) image[static_cast<std::size_t>(offset)] = 0;
  }
}

std::vector<Bytes> Encode(const ProgramLayout& layout, const std::vector<Bytes>& tables) {
  if (tables.size() != layout.tables.size()) {
    throw std::invalid_argument("a table is needed for every entry of the layout");
  }
  std::vector<Bytes> pieces;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const TableLayout& table = layout.tables[i];
    if (tables[i].size() != table.entries) {
      throw std::invalid_argument(std::string(table.name) + " has the wrong number of entries");
    }
    pieces.push_back(table.storage == Storage::Raw ? tables[i] : EncodeRleStream(tables[i]));
  }
  return pieces;
}

std::size_t TotalSize(const std::vector<Bytes>& pieces) {
  std::size_t total = 0;
  for (const Bytes& piece : pieces) total += piece.size();
  return total;
}

std::int64_t FindRoom(Bytes& image, std::size_t length, const std::vector<Extent>& occupied,
                      const ProgramLayout& layout) {
  std::int64_t start = FindFreeSpace(image, length, occupied);
  if (start == 0 && ExpandRom(image)) start = FindFreeSpace(image, length, occupied);
  if (start == 0) {
    throw RomError("No free space for the " + std::to_string(length) + " bytes of " + layout.name +
                   " in the image");
  }
  return start;
}

void WritePieces(Bytes& image, std::int64_t start, const ProgramLayout& layout,
                 const std::vector<Bytes>& pieces) {
  std::int64_t at = start;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::copy(pieces[i].begin(), pieces[i].end(), image.begin() + at);
    WritePointer(image, layout.tables[i].pointer, at);
    at += static_cast<std::int64_t>(pieces[i].size());
  }
}

}  // namespace

const ProgramLayout& MapLayout() {
  static const ProgramLayout layout{
      "the map",
      RleReading::Map,
      {{"the map's low-byte stream", MapLowPointer, Storage::Rle, kMapEntries},
       {"the map's high-byte stream", MapHighPointer, Storage::Rle, kMapEntries}}};
  return layout;
}

const ProgramLayout& BlockLayout() {
  static const ProgramLayout layout{
      "the change table",
      RleReading::Block,
      {{"the change table's low bytes", BlockLowPointer, Storage::Raw, kBlockEntries},
       {"the change table's high-byte stream", BlockHighPointer, Storage::Rle, kBlockEntries}}};
  return layout;
}

const std::vector<const ProgramLayout*>& AllLayouts() {
  static const std::vector<const ProgramLayout*> layouts{&MapLayout(), &BlockLayout()};
  return layouts;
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

void RelocateInImage(Bytes& image, const ProgramLayout& layout, const std::vector<Bytes>& tables) {
  const std::vector<Extent> old = OldTables(image, layout);
  const std::vector<Extent> occupied = OtherEditorsTables(image, layout);
  RefuseFieldsInside(occupied, layout);
  const std::vector<Bytes> pieces = Encode(layout, tables);

  Bytes copy = image;
  for (const Extent& extent : old) Erase(copy, extent, occupied);
  const std::int64_t start = FindRoom(copy, TotalSize(pieces), occupied, layout);
  WritePieces(copy, start, layout, pieces);
  image.swap(copy);
}

void RelocateData(const std::string& path, const ProgramLayout& layout,
                  const std::vector<Bytes>& tables) {
  Bytes image = ReadImageFileForSaving(path);
  RelocateInImage(image, layout, tables);
  ReplaceImageFile(path, image);
}

}  // namespace rom
