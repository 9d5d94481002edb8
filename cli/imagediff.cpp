/*
 * Compares a clean and an edited image and reports the differences as text, JSON or a picture.
 * DiffImageFiles does all the loading and comparing and returns an ImageDiff; DiffText, DiffJson
 * and ChangesPicture read that result alone, so they need no file and can run in any order.
 * Entries are compared after decoding, so a table that was only moved or re-encoded yields no
 * changed entry but does show among the moves or in the byte counts. Loaded tables and layouts
 * give offsets that count the copier header, while the byte comparison works on the contents
 * behind it, and MarkEditorBytes converts between the two.
 */
#include "cli/imagediff.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>

#include "rom/address.h"
#include "rom/blocks.h"
#include "rom/entrytext.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/palette.h"
#include "rom/render.h"
#include "rom/wording.h"

namespace cli {

namespace {

// An image as both editors load it, and its bytes.
struct LoadedImage {
  rom::Bytes image;  // a copier header always in front
  // Tells of the file on disk, not of `image`, whose first bytes are a header either way.
  bool hasHeader = true;
  rom::LoadedRom map;
  rom::LoadedRom changeTable;

  // Index 0 is the first cartridge byte. The view borrows from `image`, so it must not outlive
  // this object.
  rom::ByteView Contents() const { return rom::ByteView(image).subspan(rom::kHeaderSize); }
};

// Decodes one file under both layouts and keeps its raw bytes as well, which the byte comparison
// needs.
LoadedImage LoadImage(const std::string& path) {
  LoadedImage loaded;
  loaded.map = rom::LoadRom(path, rom::MapLayout());
  loaded.changeTable = rom::LoadRom(path, rom::BlockLayout());
  loaded.image = rom::ReadImageFile(path);
  // The size is asked of the file itself, because the bytes in memory can't tell whether their
  // header came from it. With an error_code, file_size reports failure instead of throwing, and a
  // failed query counts as having a header.
  std::error_code error;
  const auto fileSize = std::filesystem::file_size(path, error);
  loaded.hasHeader = error || rom::HasCopierHeader(static_cast<std::int64_t>(fileSize));
  return loaded;
}

// Marks, in cartridge-contents offsets, the bytes of an image's tables and
// of their pointer fields.
void MarkEditorBytes(const rom::LoadedRom& loaded, const rom::ProgramLayout& layout, std::vector<bool>& marked) {
  // Takes an offset that counts the header and marks from that offset less the header: with 512
  // header bytes, offset 1000 and length 2 mark 488 and 489. Positions outside `marked` are
  // dropped.
  const auto mark = [&](std::int64_t fileOffset, std::int64_t length) {
    for (std::int64_t at = fileOffset - rom::kHeaderSize; at < fileOffset - rom::kHeaderSize + length; ++at) {
      if (at >= 0 && at < static_cast<std::int64_t>(marked.size())) marked[static_cast<std::size_t>(at)] = true;
    }
  };
  // The loaded tables and the layout's tables are matched by index, so both lists must keep the
  // same order.
  for (std::size_t t = 0; t < layout.tables.size(); ++t) {
    mark(loaded.tables[t].offset, static_cast<std::int64_t>(loaded.tables[t].consumedBytes));
    // A pointer is stored in two places: one bank byte and, in a field of its own, two address
    // bytes.
    mark(layout.tables[t].pointer.bankAt, 1);
    mark(layout.tables[t].pointer.addressAt, 2);
  }
}

// Both images mark the same bitmap. A table moved from one place to another changes bytes at its
// old and its new position, and each must count as an editor's byte whichever image holds the
// table there.
void CountDifferingBytes(const LoadedImage& clean, const LoadedImage& image, ImageDiff& diff) {
  const rom::ByteView a = clean.Contents();
  const rom::ByteView b = image.Contents();
  const std::size_t size = std::max(a.size(), b.size());
  std::vector<bool> editorBytes(size, false);
  for (const LoadedImage* side : {&clean, &image}) {
    MarkEditorBytes(side->map, rom::MapLayout(), editorBytes);
    MarkEditorBytes(side->changeTable, rom::BlockLayout(), editorBytes);
  }
  for (std::size_t at = 0; at < size; ++at) {
    // Contents of 4 bytes against the same 4 followed by 0 and 7 give one differing byte, not two:
    // growth filled with zeros adds nothing to the count.
    const std::uint8_t before = at < a.size() ? a[at] : 0;
    const std::uint8_t after = at < b.size() ? b[at] : 0;
    if (before == after) continue;
    ++diff.bytesDiffering;
    if (!editorBytes[at]) ++diff.bytesDifferingElsewhere;
  }
}

// Compares where each table starts, by index; a table rewritten in place gives no row. The offsets
// become SNES addresses for display.
void AddMoves(const rom::LoadedRom& clean, const rom::LoadedRom& image, const rom::ProgramLayout& layout,
              ImageDiff& diff) {
  for (std::size_t t = 0; t < layout.tables.size(); ++t) {
    if (clean.tables[t].offset != image.tables[t].offset) {
      diff.moves.push_back(
          {layout.tables[t].name, rom::SnesAddress(clean.tables[t].offset), rom::SnesAddress(image.tables[t].offset)});
    }
  }
}

// Only a count of exactly 1 takes the singular, so zero reads "0 map cells".
std::string Plural(std::size_t count, const std::string& one, const std::string& many) {
  return rom::Grouped(static_cast<std::int64_t>(count)) + " " + (count == 1 ? one : many);
}

std::string SameOrDiffer(bool changed) { return changed ? "differ" : "the same"; }

// The fields that map and block rows share; DiffJson then inserts the ones that locate the entry.
QJsonObject ChangeJson(const rom::EntryChange& change) {
  return QJsonObject{
      {"entry", static_cast<qint64>(change.position)}, {"before", change.before}, {"after", change.after}};
}

}  // namespace

// Both images are loaded before anything is compared, so an error in loading either leaves no
// partial result.
ImageDiff DiffImageFiles(const std::string& cleanPath, const std::string& imagePath) {
  const LoadedImage clean = LoadImage(cleanPath);
  const LoadedImage image = LoadImage(imagePath);
  ImageDiff diff;
  const rom::EntryTable cleanMap = rom::EntryTable::FromLoaded(clean.map.tables);
  diff.imageMap = rom::EntryTable::FromLoaded(image.map.tables);
  diff.map = rom::ChangesBetween(cleanMap, diff.imageMap, 0, rom::kMapEntries);
  const rom::EntryTable cleanBlocks = rom::EntryTable::FromLoaded(clean.changeTable.tables);
  const rom::EntryTable imageBlocks = rom::EntryTable::FromLoaded(image.changeTable.tables);
  // The ranges leave out their end: change-table entry 2304 gets a row here, while 2303 falls to
  // the count on the next line.
  diff.blocks = rom::ChangesBetween(cleanBlocks, imageBlocks, rom::kFirstBlockEntry, rom::kBlockEntries);
  diff.otherChangeTableEntries = rom::DifferingEntries(cleanBlocks, imageBlocks, 0, rom::kFirstBlockEntry).size();
  diff.graphicsChanged = clean.map.graphics.sheet.tiles != image.map.graphics.sheet.tiles;
  diff.palettesChanged = clean.map.graphics.palettes != image.map.graphics.palettes;
  diff.cleanSize = static_cast<std::int64_t>(clean.Contents().size());
  diff.imageSize = static_cast<std::int64_t>(image.Contents().size());
  diff.cleanHeader = clean.hasHeader;
  diff.imageHeader = image.hasHeader;
  CountDifferingBytes(clean, image, diff);
  AddMoves(clean.map, image.map, rom::MapLayout(), diff);
  AddMoves(clean.changeTable, image.changeTable, rom::BlockLayout(), diff);
  // Kept with imageMap so that ChangesPicture can draw after both loaded images are gone.
  diff.imageGraphics = image.map.graphics;
  return diff;
}

// The summary lines appear even for equal images, with zero counts and "the same"; the lines on
// other entries, moves, sizes and headers appear only where there is something to tell.
std::string DiffText(const ImageDiff& diff) {
  std::string text;
  for (const rom::EntryChange& change : diff.map) {
    text += "map " + rom::MapCellText(change.position) + " #" + std::to_string(change.position) + ": " +
            rom::EntryText(change.before) + " -> " + rom::EntryText(change.after) + "\n";
  }
  for (const rom::EntryChange& change : diff.blocks) {
    text += rom::BlockQuadrantText(change.position) + " #" + std::to_string(change.position) + ": " +
            rom::EntryText(change.before) + " -> " + rom::EntryText(change.after) + "\n";
  }
  text += Plural(diff.map.size(), "map cell", "map cells") + " and " +
          Plural(diff.blocks.size(), "block quadrant", "block quadrants") + " differ\n";
  if (diff.otherChangeTableEntries > 0) {
    text +=
        Plural(diff.otherChangeTableEntries, "entry", "entries") + " of the change table before its blocks differ\n";
  }
  text +=
      "graphics: " + SameOrDiffer(diff.graphicsChanged) + "\npalettes: " + SameOrDiffer(diff.palettesChanged) + "\n";
  text += "other bytes: " + Plural(static_cast<std::size_t>(diff.bytesDiffering), "byte", "bytes") +
          " of the cartridge contents differ (tables moved or re-encoded, their pointers, growth), " +
          rom::Grouped(diff.bytesDifferingElsewhere) + " of them outside the editors' tables and pointers\n";
  for (const TableMove& move : diff.moves) {
    text += "  " + move.table + " moved from " + rom::AddressText(move.before) + " to " + rom::AddressText(move.after) +
            "\n";
  }
  // These sizes leave out the copier header, so a file that merely gained one is not said to have
  // grown; the header line below reports that.
  if (diff.cleanSize != diff.imageSize) {
    // Without the std::string, this would add two character pointers, which does not compile.
    text += std::string("  the image ") + (diff.imageSize > diff.cleanSize ? "grew" : "shrank") + " from " +
            rom::Grouped(diff.cleanSize) + " to " + rom::ByteCount(diff.imageSize) + " (without copier header)\n";
  }
  if (diff.cleanHeader != diff.imageHeader) {
    text += std::string("  the clean image has ") + (diff.cleanHeader ? "a" : "no") +
            " copier header, the edited one " + (diff.imageHeader ? "has one" : "has none") + "\n";
  }
  return text;
}

std::string DiffJson(const ImageDiff& diff) {
  QJsonArray map;
  for (const rom::EntryChange& change : diff.map) {
    // CellOf is dereferenced unchecked: this relies on diff.map holding map positions only, the
    // range DiffImageFiles compares.
    const rom::GridCell cell = *rom::kMapGrid.CellOf(change.position);
    QJsonObject row = ChangeJson(change);
    row.insert("column", cell.column);
    row.insert("row", cell.row);
    map.append(row);
  }
  QJsonArray blocks;
  for (const rom::EntryChange& change : diff.blocks) {
    const int block = *rom::BlockOf(change.position);
    QJsonObject row = ChangeJson(change);
    // BlockOf counts from 0, the output from 1. The quadrant comes from the position's distance to
    // the block's first entry, with any space in its name turned into a hyphen.
    row.insert("block", block + 1);
    row.insert("quadrant",
               QString::fromLatin1(rom::QuadrantName(change.position - rom::BlockStart(block))).replace(u' ', u'-'));
    blocks.append(row);
  }
  QJsonArray moves;
  for (const TableMove& move : diff.moves) {
    moves.append(QJsonObject{{"table", QString::fromStdString(move.table)},
                             {"before", QString::fromStdString(rom::AddressText(move.before))},
                             {"after", QString::fromStdString(rom::AddressText(move.after))}});
  }
  // The casts select QJsonValue's qint64 constructor; an std::size_t would be ambiguous between
  // its numeric overloads.
  const QJsonObject root{{"map", map},
                         {"blocks", blocks},
                         {"graphics_changed", diff.graphicsChanged},
                         {"palettes_changed", diff.palettesChanged},
                         {"other_change_table_entries", static_cast<qint64>(diff.otherChangeTableEntries)},
                         {"bytes_differing", static_cast<qint64>(diff.bytesDiffering)},
                         {"bytes_differing_elsewhere", static_cast<qint64>(diff.bytesDifferingElsewhere)},
                         {"table_moves", moves},
                         {"clean_size", static_cast<qint64>(diff.cleanSize)},
                         {"image_size", static_cast<qint64>(diff.imageSize)},
                         {"clean_header", diff.cleanHeader},
                         {"image_header", diff.imageHeader}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

rom::PixelCanvas ChangesPicture(const ImageDiff& diff) {
  rom::PixelCanvas canvas = rom::RenderMap(diff.imageMap, diff.imageGraphics);
  const std::uint32_t mark = rom::MarkColour(diff.imageGraphics.palettes);
  for (const rom::EntryChange& change : diff.map) {
    const rom::GridCell cell = *rom::kMapGrid.CellOf(change.position);
    const int left = rom::kTilePixels * cell.column;
    const int top = rom::kTilePixels * cell.row;
    const int last = rom::kTilePixels - 1;
    // One pass draws all four sides. With 8-pixel tiles, column 3 and row 2 give x 24 to 31 and y
    // 16 to 23; the outline stays inside its cell, so neighbouring changed cells keep theirs.
    for (int i = 0; i <= last; ++i) {
      canvas.SetPixel(left + i, top, mark);
      canvas.SetPixel(left + i, top + last, mark);
      canvas.SetPixel(left, top + i, mark);
      canvas.SetPixel(left + last, top + i, mark);
    }
  }
  return canvas;
}

}  // namespace cli
