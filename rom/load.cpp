#include "rom/load.h"

#include <algorithm>
#include <utility>

#include "rom/gfxdecompress.h"
#include "rom/imagefile.h"
#include "rom/palette.h"
#include "rom/paths.h"
#include "rom/shortestimage.h"
#include "rom/wording.h"

namespace rom {

namespace {

struct TableRead {
  Bytes entries;
  std::size_t consumed = 0;
  bool complete = true;  // false when the image ended before the table did
};

// Reads a table from an offset inside the image, never past its end.
TableRead ReadTableAt(ByteView image, std::int64_t offset, const TableLayout& table, RleReading reading) {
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

// A load reads each stream in a window of this many bytes at first, grown
// until the stream ends inside it.
constexpr std::int64_t kStreamWindow = 8192;

// Reads the stream at `offset` into `file`'s image, in a window grown
// until the stream ends inside it. `measure` tells how many bytes the
// stream occupies in an image; it is shown the image only as far as read,
// so a stream that runs on to the end of that may go on past it.
template <typename Measure>
bool ReadStream(ImageFileForLoading& file, std::int64_t offset, Measure measure) {
  const auto size = static_cast<std::int64_t>(file.Image().size());
  if (offset < 0 || offset >= size) return true;
  for (std::int64_t window = kStreamWindow;; window *= 2) {
    if (!file.Read(offset, window)) return false;
    const std::int64_t readEnd = std::min(size, offset + window);
    const ByteView read = file.Image().first(static_cast<std::size_t>(readEnd));
    if (offset + static_cast<std::int64_t>(measure(read)) < readEnd || readEnd == size) return true;
  }
}

}  // namespace

std::int64_t LocateTable(ByteView image, const TableLayout& table) {
  const std::int64_t offset = ReadPointer(image, table.pointer, table.name);
  if (offset < 0 || offset >= static_cast<std::int64_t>(image.size())) {
    throw RomError(std::string(table.name) + " lies outside the image (its pointer says " +
                   AddressText(StoredAddress(image, table.pointer, table.name)) + ")");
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

std::vector<Bytes> EntriesOf(const std::vector<LoadedTable>& tables) {
  std::vector<Bytes> entries;
  for (const LoadedTable& table : tables) entries.push_back(table.entries);
  return entries;
}

LoadedRom DecodeRom(ByteView image, const ProgramLayout& layout) {
  RequireLoadableLength(image);
  LoadedRom loaded;
  loaded.graphics.sheet = LoadTileSheet(image, kOverworldGraphicsFiles);
  loaded.tables = ReadTables(image, layout);
  loaded.graphics.palettes = LoadOverworldPalettes(image);
  return loaded;
}

bool ReadWhatDecodingReads(ImageFileForLoading& file, const ProgramLayout& layout) {
  const ByteView image = file.Image();
  if (static_cast<std::int64_t>(image.size()) < kShortestLoadableImage) return false;
  if (!file.Read(0, kShortestLoadableImage)) return false;
  for (const TableLayout& table : layout.tables) {
    if (!file.Read(table.pointer.bankAt, 1) || !file.Read(table.pointer.addressAt, 2)) return false;
  }
  for (const unsigned graphicsFile : kOverworldGraphicsFiles) {
    const std::int64_t offset = GraphicsFileOffset(image, graphicsFile);
    if (!ReadStream(file, offset, [&](ByteView read) { return GraphicsStreamLength(read, offset); })) return false;
  }
  for (const TableLayout& table : layout.tables) {
    std::int64_t offset = 0;
    try {
      offset = LocateTable(image, table);
    } catch (const RomError&) {
      continue;  // decoding refuses it, for the same reason
    }
    const auto measure = [&](ByteView read) { return TableExtentAt(read, offset, table, layout.reading).length; };
    if (!ReadStream(file, offset, measure)) return false;
  }
  return true;
}

LoadedRom LoadRom(const std::string& path, const ProgramLayout& layout) {
  const Refusal refusal("Cannot load", path);
  return RefusingEveryFailure(refusal, "load it", [&] {
    ImageFileForLoading file(path);
    const bool readInParts = ReadWhatDecodingReads(file, layout);
    const Bytes whole = readInParts ? Bytes() : ReadImageFile(path);
    const ByteView image = readInParts ? file.Image() : ByteView(whole);
    LoadedRom loaded;
    try {
      loaded = DecodeRom(image, layout);
    } catch (const RomError& error) {
      refusal.RefuseBecause(std::string(error.what()) + ". The file is damaged, or it is not an image of the game.");
    }
    loaded.image = RealPath(path).value_or(path);
    return loaded;
  });
}

}  // namespace rom
