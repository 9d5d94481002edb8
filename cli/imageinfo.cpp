/*
 * Examines an image that may be damaged and describes it as text or JSON. InspectImage fills an
 * ImageInfo step by step; a step that meets a RomError records its message and lets the next one
 * run, so a faulty image still gets a report. The order matters: AddTables supplies the rows
 * AddOverlaps compares and the extents AddFreeSpace leaves out, and AddLoadProblems acts only if
 * the steps before it found nothing. InfoText and InfoJson then format the finished result without
 * looking at the image again.
 */
#include "cli/imageinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "rom/address.h"
#include "rom/freespace.h"
#include "rom/gfxdecompress.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/pointerfields.h"
#include "rom/wording.h"

namespace cli {

namespace {

// A bank byte names banks up to $FF: a save puts nothing beyond them.
constexpr std::int64_t kAddressableEnd = rom::BankStart(0x100);

// Told by the size alone: a copier header is what makes it 512 bytes more
// than a whole number of banks.
std::string HeaderOf(std::int64_t size) {
  // With 32 KiB banks, 33280 bytes leave a remainder of 512 and so have a header, 32768 leave 0
  // and have none, and 33000 leave 232, which is unknown.
  if (size % rom::kBankSize == rom::kHeaderSize) return "copier header (512 bytes), judging by the size";
  if (size % rom::kBankSize == 0) return "none, judging by the size (a whole number of 32 KiB banks)";
  return "unknown: the size is neither a whole number of banks nor 512 bytes more";
}

std::string SizeStepText(std::int64_t size) {
  const rom::SizeStep* step = rom::SizeStepOf(size);
  if (step == nullptr) return "not a known size; it never grows";
  // The last step is marked by growing to its own size.
  if (step->grown == step->size) return std::string(step->name) + ", the largest step; it never grows";
  // The inner lookup is not checked for null: every `grown` size in the step table must itself be
  // a step.
  return std::string(step->name) + "; a save grows it to " + rom::SizeStepOf(step->grown)->name +
         " when it has no room";
}

// Stops at the first file that can't be located, so graphics add at most one problem, and
// info.graphics keeps the files found before it.
void AddGraphics(rom::ByteView image, ImageInfo& info) {
  for (const unsigned file : rom::kOverworldGraphicsFiles) {
    try {
      const std::int64_t offset = rom::GraphicsFileOffset(image, file);
      info.graphics.push_back({file, offset, rom::SnesAddress(offset)});
    } catch (const rom::RomError& error) {
      info.problems.push_back(error.what());
      return;
    }
  }
}

// Each table's pointer and extent; returns the extents that could be read.
std::vector<rom::Extent> AddTables(rom::ByteView image, ImageInfo& info) {
  std::vector<rom::Extent> extents;
  for (const rom::ProgramLayout* layout : rom::AllLayouts()) {
    for (const rom::TableLayout& table : layout->tables) {
      TableInfo row;
      // Compares addresses, not contents: it works because AllLayouts points at the very object
      // MapLayout returns.
      row.editor = layout == &rom::MapLayout() ? "map" : "change table";
      row.name = table.name;
      row.storage = table.storage == rom::Storage::Raw ? "raw" : "run-length stream";
      // The field positions come from the layout, not the image, so they are set before anything
      // can throw and are shown even for an unreadable table.
      row.bankField = table.pointer.bankAt;
      row.addressField = table.pointer.addressAt;
      try {
        row.offset = rom::ReadPointer(image, table.pointer, table.name);
        row.address = rom::StoredAddress(image, table.pointer, table.name);
        const rom::Extent extent = rom::MeasureTable(image, table, layout->reading);
        // Set only once everything before it has succeeded. An empty `bytes` is therefore the sign
        // of an unreadable table, even where offset and address were already filled in.
        row.bytes = extent.length;
        extents.push_back(extent);
      } catch (const rom::RomError& error) {
        info.problems.push_back(error.what());
      }
      // Outside the try, so a table that failed still gets its row.
      info.tables.push_back(row);
    }
  }
  return extents;
}

// Looks at each pair once and skips tables without a measured length. Ranges leave out their end:
// a table at 100 with 50 bytes is apart from one at 150 but overlaps one at 149. `tables` may be
// info.tables itself, since only info.problems is appended to.
void AddOverlaps(const std::vector<TableInfo>& tables, ImageInfo& info) {
  for (std::size_t a = 0; a < tables.size(); ++a) {
    for (std::size_t b = a + 1; b < tables.size(); ++b) {
      if (!tables[a].bytes || !tables[b].bytes) continue;
      const bool apart = tables[a].offset + *tables[a].bytes <= tables[b].offset ||
                         tables[b].offset + *tables[b].bytes <= tables[a].offset;
      if (!apart) info.problems.push_back(tables[a].name + " and " + tables[b].name + " overlap");
    }
  }
}

// Whatever else stops an editor from loading the image (graphics, palettes).
void AddLoadProblems(rom::ByteView image, ImageInfo& info) {
  if (!info.problems.empty()) return;  // a table's own fault says more
  for (const rom::ProgramLayout* layout : rom::AllLayouts()) {
    try {
      // The decoded result is dropped; only whether it throws matters. An image that fails under
      // several layouts gets a line for each.
      rom::DecodeRom(image, *layout);
    } catch (const rom::RomError& error) {
      info.problems.push_back(std::string(layout->name) + " does not load: " + error.what());
    }
  }
}

bool Inside(std::int64_t offset, const std::vector<rom::Extent>& extents) {
  return std::any_of(extents.begin(), extents.end(),
                     [offset](const rom::Extent& e) { return offset >= e.offset && offset < e.end(); });
}

// Zero bytes beyond the first 512 KiB that no live table holds, counted in
// runs that stop at each bank's end, since a save never crosses one.
void AddFreeSpace(rom::ByteView image, const std::vector<rom::Extent>& live, ImageInfo& info) {
  // An image that ends before kFreeSpaceStart never enters the loop and reports no free space.
  const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(image.size()), kAddressableEnd);
  std::int64_t run = 0;
  for (std::int64_t at = rom::kFreeSpaceStart; at < end; ++at) {
    // Ten free bytes at the end of one bank and twenty at the start of the next add 30 to the
    // total, but the largest run is 20.
    if (at == rom::BankStart(rom::BankOf(at))) run = 0;
    // The zero test comes first, so the extents are searched only for bytes that could be free.
    if (image[static_cast<std::size_t>(at)] != 0 || Inside(at, live)) {
      run = 0;
      continue;
    }
    ++info.freeBytes;
    // Strictly greater, so the first of several equally long runs is kept.
    if (++run > info.largestFreeRun) {
      info.largestFreeRun = run;
      // `at` is the run's last byte so far: a run of 3 ending at 1002 starts at 1000.
      info.largestFreeRunAt = at - run + 1;
    }
  }
}

std::string Bytes(std::int64_t count) { return std::to_string(count) + " bytes"; }

// Pads to four digits, so 0x1F gives "$001F"; with the closing null that is 6 characters, which
// fit the buffer.
std::string Word(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", value);
  return text;
}

// An image without a readable checksum is not counted as a problem: the reason goes to noChecksum,
// and the optional stays empty.
void AddChecksum(rom::ByteView image, ImageInfo& info) {
  try {
    info.checksum = rom::ReadChecksum(image);
  } catch (const rom::RomError& error) {
    info.noChecksum = error.what();
  }
}

}  // namespace

std::string ChecksumText(const rom::ImageChecksum& checksum) {
  const std::string stored = "checksum " + Word(checksum.checksum) + ", complement " + Word(checksum.complement);
  if (checksum.Matches()) return stored + ": they match the contents";
  // ~ widens its operand to int, so the cast brings it back to 16 bits: $1234 gives $EDCB.
  return stored + ": they do not match the contents, which give checksum " + Word(checksum.computed) + ", complement " +
         Word(static_cast<std::uint16_t>(~checksum.computed));
}

// The file's size is passed separately because the view's length need not equal it: the header is
// judged by the file, the size step by the view.
ImageInfo InspectImage(rom::ByteView image, std::int64_t fileSize) {
  ImageInfo info;
  info.size = fileSize;
  info.header = HeaderOf(fileSize);
  info.sizeStep = SizeStepText(static_cast<std::int64_t>(image.size()));
  AddGraphics(image, info);
  const std::vector<rom::Extent> live = AddTables(image, info);
  AddOverlaps(info.tables, info);
  AddLoadProblems(image, info);
  AddFreeSpace(image, live, info);
  AddChecksum(image, info);
  return info;
}

std::string InfoText(const ImageInfo& info) {
  std::string text = "size: " + Bytes(info.size) + "\nheader: " + info.header + "\nsize step: " + info.sizeStep + "\n";
  text += "graphics files (tiles 0-127, 128-255, 256-383, 384-511):\n";
  for (const GraphicsFileInfo& file : info.graphics) {
    text += "  file " + std::to_string(file.file) + ": offset " + std::to_string(file.offset) + ", " +
            rom::AddressText(file.address) + "\n";
  }
  text += "tables:\n";
  for (const TableInfo& table : info.tables) {
    text += "  " + table.name + " (" + table.storage + "): bank byte at " + std::to_string(table.bankField) +
            ", address at " + std::to_string(table.addressField);
    // The optional decides, not the offset or address, which may hold a value although measuring
    // failed.
    if (table.bytes) {
      text += " -> " + rom::AddressText(table.address) + ", offset " + std::to_string(table.offset) + ", " +
              Bytes(*table.bytes);
    } else {
      text += " -> unreadable";
    }
    text += "\n";
  }
  text += "free space: " + Bytes(info.freeBytes) + " in all; the largest run " + Bytes(info.largestFreeRun);
  // Without a free run the position means nothing, so it is left out.
  if (info.largestFreeRun > 0) text += " at offset " + std::to_string(info.largestFreeRunAt);
  text += "\ncartridge header: " + (info.checksum ? ChecksumText(*info.checksum) : "no checksum: " + info.noChecksum);
  text += "\nproblems: " + std::string(info.problems.empty() ? "none" : std::to_string(info.problems.size())) + "\n";
  for (const std::string& problem : info.problems) text += "  " + problem + "\n";
  return text;
}

std::string InfoJson(const ImageInfo& info) {
  QJsonArray graphics;
  for (const GraphicsFileInfo& file : info.graphics) {
    // The cast is needed because an unsigned value fits no QJsonValue constructor exactly, and the
    // call would be ambiguous.
    graphics.append(QJsonObject{{"file", static_cast<int>(file.file)},
                                {"offset", static_cast<qint64>(file.offset)},
                                {"address", QString::fromStdString(rom::AddressText(file.address))}});
  }
  QJsonArray tables;
  for (const TableInfo& table : info.tables) {
    QJsonObject row{{"editor", QString::fromStdString(table.editor)},
                    {"name", QString::fromStdString(table.name)},
                    {"storage", QString::fromStdString(table.storage)},
                    {"bankField", table.bankField},
                    {"addressField", table.addressField}};
    // An unreadable table's row lacks these three keys altogether, so a reader must test for them.
    if (table.bytes) {
      row.insert("address", QString::fromStdString(rom::AddressText(table.address)));
      row.insert("offset", static_cast<qint64>(table.offset));
      row.insert("bytes", static_cast<qint64>(*table.bytes));
    }
    tables.append(row);
  }
  QJsonArray problems;
  for (const std::string& problem : info.problems) problems.append(QString::fromStdString(problem));
  // A default QJsonValue is null, so the "checksum" key is there in either case.
  QJsonValue checksum;  // null without one
  if (info.checksum) {
    checksum = QJsonObject{{"checksum", QString::fromStdString(Word(info.checksum->checksum))},
                           {"complement", QString::fromStdString(Word(info.checksum->complement))},
                           {"computed", QString::fromStdString(Word(info.checksum->computed))},
                           {"matches", info.checksum->Matches()}};
  }
  // Unlike the text, this writes largestFreeRunAt even when largestFreeRun is 0; a reader should
  // look at the length first.
  const QJsonObject root{{"size", static_cast<qint64>(info.size)},
                         {"header", QString::fromStdString(info.header)},
                         {"sizeStep", QString::fromStdString(info.sizeStep)},
                         {"graphics", graphics},
                         {"tables", tables},
                         {"freeBytes", static_cast<qint64>(info.freeBytes)},
                         {"largestFreeRun", static_cast<qint64>(info.largestFreeRun)},
                         {"largestFreeRunAt", static_cast<qint64>(info.largestFreeRunAt)},
                         {"checksum", checksum},
                         {"problems", problems}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace cli
