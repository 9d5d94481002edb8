#include "rom/relocate.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "rom/address.h"
#include "rom/freespace.h"
#include "rom/imagefile.h"
#include "rom/load.h"

namespace rom {

namespace {

// The old tables of the editor that saves: they are erased and their
// space may be reused. A pointer that cannot be followed refuses the save.
std::vector<Extent> OldTables(ByteView image, const ProgramLayout& layout) {
  std::vector<Extent> extents;
  for (const TableLayout& table : layout.tables) {
    extents.push_back(TableExtentAt(image, LocateTable(image, table), table, layout.reading));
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
        extents.push_back(TableExtentAt(image, *offset, table, other->reading));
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

std::vector<PlacedTable> WritePieces(Bytes& image, std::int64_t start, const ProgramLayout& layout,
                                     const std::vector<Bytes>& pieces) {
  std::vector<PlacedTable> placed;
  std::int64_t at = start;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::copy(pieces[i].begin(), pieces[i].end(), image.begin() + at);
    WritePointer(image, layout.tables[i].pointer, at);
    placed.push_back({layout.tables[i].name, SnesAddress(at), pieces[i].size()});
    at += static_cast<std::int64_t>(pieces[i].size());
  }
  return placed;
}

}  // namespace

SaveReport RelocateInImage(Bytes& image, const ProgramLayout& layout, const std::vector<Bytes>& tables) {
  const std::vector<Extent> old = OldTables(image, layout);
  const std::vector<Extent> occupied = OtherEditorsTables(image, layout);
  RefuseFieldsInside(occupied, layout);
  const std::vector<Bytes> pieces = Encode(layout, tables);

  Bytes copy = image;
  for (const Extent& extent : old) Erase(copy, extent, occupied);
  const std::int64_t start = FindRoom(copy, TotalSize(pieces), occupied, layout);
  SaveReport report{WritePieces(copy, start, layout, pieces), image.size(), copy.size()};
  image.swap(copy);
  return report;
}

SaveReport RelocateData(const std::string& path, const ProgramLayout& layout,
                        const std::vector<Bytes>& tables) {
  Bytes image = ReadImageFileForSaving(path);
  SaveReport report = RelocateInImage(image, layout, tables);
  ReplaceImageFile(path, image);
  return report;
}

}  // namespace rom
