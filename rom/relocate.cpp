#include "rom/relocate.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "rom/address.h"
#include "rom/freespace.h"
#include "rom/load.h"
#include "rom/pointerfields.h"
#include "rom/tilemaprle.h"
#include "rom/wording.h"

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
  return std::any_of(extents.begin(), extents.end(),
                     [offset](const Extent& extent) { return offset >= extent.offset && offset < extent.end(); });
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

// The copier header is never written, whatever an old pointer claims.
// Bytes inside a kept extent stay; the rest is zeroed a stretch at a time.
void Erase(Bytes& image, UndoLog& undo, const Extent& old, const std::vector<Extent>& keep) {
  const std::int64_t from = std::max<std::int64_t>(old.offset, kHeaderSize);
  const std::int64_t to = std::min(old.end(), static_cast<std::int64_t>(image.size()));
  if (from >= to) return;
  undo.Remember(from, to - from);
  for (std::int64_t at = from; at < to;) {
    const Extent* covering = nullptr;
    std::int64_t stretchEnd = to;  // where the next kept extent starts
    for (const Extent& extent : keep) {
      if (at >= extent.offset && at < extent.end()) covering = &extent;
      if (extent.offset > at) stretchEnd = std::min(stretchEnd, extent.offset);
    }
    if (covering != nullptr) {
      at = covering->end();
      continue;
    }
    std::fill(image.begin() + at, image.begin() + stretchEnd, 0);
    at = stretchEnd;
  }
}

// Only space the pointer fields can name counts: a bank byte names no
// bank past $FF, so nothing at or after kLargestImage is searched.
std::int64_t FindAddressableSpace(const Bytes& image, std::size_t length, const std::vector<Extent>& occupied,
                                  std::int64_t from) {
  const ByteView addressable = ByteView(image).first(std::min<std::size_t>(image.size(), kLargestImage));
  return FindFreeSpace(addressable, length, occupied, from);
}

// One pass over the image even when it grows: the grown part is all that
// can hold a run the first search did not find.
std::int64_t FindRoom(Bytes& image, std::size_t length, const std::vector<Extent>& occupied,
                      const ProgramLayout& layout) {
  std::int64_t start = FindAddressableSpace(image, length, occupied, kFreeSpaceStart);
  const auto sizeBefore = static_cast<std::int64_t>(image.size());
  if (start == 0 && ExpandRom(image)) start = FindAddressableSpace(image, length, occupied, sizeBefore);
  if (start == 0) {
    throw RomError("No free space for the " + ByteCount(static_cast<std::int64_t>(length)) + " of " + layout.name +
                   " in the image");
  }
  return start;
}

std::vector<PlacedTable> WritePieces(Bytes& image, UndoLog& undo, std::int64_t start, const ProgramLayout& layout,
                                     const std::vector<Bytes>& pieces) {
  std::vector<PlacedTable> placed;
  std::int64_t at = start;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const PointerField field = layout.tables[i].pointer;
    undo.Remember(at, static_cast<std::int64_t>(pieces[i].size()));
    undo.Remember(field.bankAt, 1);
    undo.Remember(field.addressAt, 2);
    std::copy(pieces[i].begin(), pieces[i].end(), image.begin() + at);
    WritePointer(image, field, at);
    placed.push_back({layout.tables[i].name, SnesAddress(at), pieces[i].size()});
    at += static_cast<std::int64_t>(pieces[i].size());
  }
  return placed;
}

}  // namespace

Relocation PlanRelocation(ByteView image, const ProgramLayout& layout, const std::vector<Bytes>& tables) {
  Relocation relocation{Encode(layout, tables), OldTables(image, layout), OtherEditorsTables(image, layout)};
  RefuseFieldsInside(relocation.occupied, layout);
  return relocation;
}

SaveReport Relocate(Bytes& image, UndoLog& undo, const ProgramLayout& layout, const Relocation& relocation) {
  SaveReport report;
  report.sizeBefore = image.size();
  for (const Extent& extent : relocation.oldTables) Erase(image, undo, extent, relocation.occupied);
  const std::int64_t start = FindRoom(image, TotalSize(relocation.pieces), relocation.occupied, layout);
  report.tables = WritePieces(image, undo, start, layout, relocation.pieces);
  report.sizeAfter = image.size();
  return report;
}

}  // namespace rom
