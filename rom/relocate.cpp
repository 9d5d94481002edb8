#include "rom/relocate.h"

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>

#include "rom/address.h"
#include "rom/checksum.h"
#include "rom/freespace.h"
#include "rom/gfxdecompress.h"
#include "rom/imagefile.h"
#include "rom/load.h"
#include "rom/newbackup.h"
#include "rom/palette.h"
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

std::optional<std::vector<Bytes>> TryReadEntries(ByteView image, const ProgramLayout& layout) {
  try {
    return EntriesOf(ReadTables(image, layout));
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

// The bytes a relocation changes, kept so that a refusal can put them
// back: a few small ranges, never a copy of the whole image.
class UndoLog {
 public:
  explicit UndoLog(Bytes& image) : image_(image), size_(image.size()) {}

  // Call before bytes [at, at + length) of the image change.
  void Remember(std::int64_t at, std::int64_t length) {
    const auto from = static_cast<std::size_t>(at);
    saved_.push_back({from, Bytes(image_.begin() + at, image_.begin() + at + length)});
  }
  void Undo() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      std::copy(it->bytes.begin(), it->bytes.end(), image_.begin() + static_cast<std::ptrdiff_t>(it->at));
    image_.resize(size_);
  }

 private:
  struct Saved {
    std::size_t at;
    Bytes bytes;
  };
  Bytes& image_;
  std::size_t size_;
  std::vector<Saved> saved_;
};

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

// What a load reads of an image besides the saver's tables: a save must
// leave all of it as it was.
struct ContentsToKeep {
  std::vector<std::optional<std::vector<Bytes>>> others;  // in AllLayouts order; none: unreadable
  std::vector<std::uint8_t> graphics;                     // decompressed; the sheet's tiles follow from it
  PaletteTable palettes{};
};

ContentsToKeep ContentsToKeepOf(ByteView image, const ProgramLayout& saving) {
  ContentsToKeep kept;
  for (const ProgramLayout* other : AllLayouts()) {
    if (other != &saving) kept.others.push_back(TryReadEntries(image, *other));
  }
  kept.graphics = DecompressGraphicsFiles(image, kOverworldGraphicsFiles);
  kept.palettes = LoadOverworldPalettes(image);
  return kept;
}

// The first thing a load of the relocated image would read differently
// from what the save means, or nothing.
std::optional<std::string> Difference(ByteView image, const ProgramLayout& saving, const std::vector<Bytes>& tables,
                                      const ContentsToKeep& before) {
  if (TryReadEntries(image, saving) != tables) return std::string(saving.name) + " would not read back as saved";
  std::size_t o = 0;
  for (const ProgramLayout* other : AllLayouts()) {
    if (other == &saving) continue;
    const auto& was = before.others[o++];
    if (was && TryReadEntries(image, *other) != was) return std::string(other->name) + " would change";
  }
  if (DecompressGraphicsFiles(image, kOverworldGraphicsFiles) != before.graphics)
    return "the overworld graphics would change";
  if (LoadOverworldPalettes(image) != before.palettes) return "the overworld palettes would change";
  return std::nullopt;
}

std::string Capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// The questions a save asks before it writes, in the order they matter.
std::optional<SaveQuestion> QuestionBefore(ImageFileForSaving& file, const std::string& path,
                                           const ProgramLayout& layout, const SaveContext& context) {
  if (!context.onDisk.image.empty() && context.onDisk.image == file.Target()) {
    std::vector<Bytes> now = EntriesOf(ReadTables(file.Image(), layout));
    if (now != context.onDisk.entries) {
      return SaveQuestion{SaveQuestion::Kind::TablesChangedOnDisk,
                          Capitalised(layout.name) + " in " + path +
                              " has been changed since you last loaded or saved it, perhaps by another editor; "
                              "saving replaces those changes with yours.",
                          {file.Target(), std::move(now)}};
    }
  }
  if (file.Names() > 1 && !context.splitNames) {
    return SaveQuestion{SaveQuestion::Kind::FileHasOtherNames,
                        path + " has " + std::to_string(file.Names()) +
                            " names (hard links); saving gives this name a new file, and the other names keep the "
                            "old image.",
                        {}};
  }
  return std::nullopt;
}

// Runs a step on the image in memory; its reasons become the file's.
template <typename Step>
void RunRefusingAsTheFile(const Refusal& refusal, Step step) {
  try {
    step();
  } catch (const RomError& error) {
    refusal.RefuseBecause(error.what());
  }
}

// A step of the backup that fails leaves the save alone: it says why.
template <typename Step>
void BackupStep(const std::string& target, BackupOutcome& outcome, Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    outcome.problem = "Cannot back up " + target + ": there is not enough memory";
  } catch (const std::exception& error) {
    outcome.problem = error.what();
  }
}

}  // namespace

void SaveQuestion::Agree(SaveContext& context) const {
  if (kind == Kind::TablesChangedOnDisk) context.onDisk = found;
  if (kind == Kind::FileHasOtherNames) context.splitNames = true;
}

SaveReport RelocateInImage(Bytes& image, const ProgramLayout& layout, const std::vector<Bytes>& tables) {
  const std::vector<Bytes> pieces = Encode(layout, tables);
  const std::vector<Extent> old = OldTables(image, layout);
  const std::vector<Extent> occupied = OtherEditorsTables(image, layout);
  RefuseFieldsInside(occupied, layout);
  const ContentsToKeep before = ContentsToKeepOf(image, layout);

  SaveReport report;
  report.sizeBefore = image.size();
  UndoLog undo(image);
  try {
    for (const Extent& extent : old) Erase(image, undo, extent, occupied);
    const std::int64_t start = FindRoom(image, TotalSize(pieces), occupied, layout);
    report.tables = WritePieces(image, undo, start, layout, pieces);
    if (const auto difference = Difference(image, layout, tables, before)) {
      throw RomError("the saved image would not read back as meant: " + *difference + "; nothing was saved");
    }
  } catch (...) {
    undo.Undo();
    throw;
  }
  report.sizeAfter = image.size();
  return report;
}

std::optional<SaveQuestion> SaveImageFile(const std::string& path, SaveContext& context, const ImageCheck& check,
                                          const ImageChange& change) {
  const Refusal refusal("Cannot save", path);
  context.lastBackup = {};
  return RefusingEveryFailure(refusal, "save it", [&]() -> std::optional<SaveQuestion> {
    ImageFileForSaving file(path, context.whileLocked);
    std::optional<SaveQuestion> question;
    RunRefusingAsTheFile(refusal, [&] { question = check(file); });
    if (question) return question;
    bool changed = false;
    RunRefusingAsTheFile(refusal, [&] { changed = change(file.Image()); });
    if (!changed) return std::nullopt;
    if (context.fixChecksum) RunRefusingAsTheFile(refusal, [&] { FixChecksum(file.Image()); });
    const std::string& target = file.Target();
    const bool backupDue = context.backups.keep > 0 && context.backups.made.count(target) == 0;
    std::optional<NewBackup> backup;
    file.Replace([&] {
      if (!backupDue) return;
      BackupStep(target, context.lastBackup, [&] { backup.emplace(context.backups, file, MillisecondsNow()); });
    });
    if (backup) {
      BackupStep(target, context.lastBackup, [&] {
        context.lastBackup.made = backup->Finish(context.backups.keep);
        context.backups.made.insert(target);
      });
    }
    return std::nullopt;
  });
}

void CheckSavableFile(ByteView image, const ProgramLayout& layout) {
  try {
    CheckSavableImage(image, layout);
  } catch (const RomError& error) {
    throw RomError(std::string("nothing was written, because it does not look like an image of the game: ") +
                   error.what());
  }
}

std::optional<SaveQuestion> RelocateData(const std::string& path, const ProgramLayout& layout,
                                         const std::vector<Bytes>& tables, SaveContext& context) {
  std::string target;
  SaveReport report;
  auto question = SaveImageFile(
      path, context,
      [&](ImageFileForSaving& file) {
        CheckSavableFile(file.Image(), layout);
        target = file.Target();
        return QuestionBefore(file, path, layout, context);
      },
      [&](Bytes& image) {
        report = RelocateInImage(image, layout, tables);
        return true;
      });
  if (question) return question;
  context.onDisk = {target, tables};
  context.lastSave = std::move(report);
  return std::nullopt;
}

std::optional<SaveQuestion> RelocateData(const std::string& path, const ProgramLayout& layout,
                                         const std::vector<Bytes>& tables) {
  SaveContext context;
  return RelocateData(path, layout, tables, context);
}

}  // namespace rom
