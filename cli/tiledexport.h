// Exporting an image's tables for Tiled, and importing a map saved by it.
#pragma once

#include <cstddef>
#include <string>

#include "cli/tiledtables.h"
#include "rom/save.h"

namespace cli {

// Writes FOLDER/map.tmx and FOLDER/blocks.tmx with the tilesets both use
// (palette0.tsx .. palette7.tsx, priority.tsx and their PNG images),
// creating FOLDER when missing. Maps already in FOLDER may hold edits not
// yet imported: they are replaced only when `overwrite` is set. Throws
// rom::RomError when the image does not load in both editors,
// std::runtime_error when a map is in the way or a file cannot be written;
// nothing is written then.
void ExportToTiled(const std::string& imagePath, const std::string& folder, tmx::Encoding encoding = tmx::Encoding::Csv,
                   bool overwrite = false);

struct ImportResult {
  TiledTable table = TiledTable::Map;
  std::size_t changedEntries = 0;  // 0: the image was left alone
};

// Reads a map saved by Tiled, checks every cell, and saves the table it
// stands for into the image through the editors' save path with `context`
// (its backup and checksum settings); the change table's entries before the
// blocks are kept. Nothing is written when the map matches the image
// already. Throws tmx::TmxError, ImportError or rom::RomError, the image
// unchanged.
ImportResult ImportFromTiled(const std::string& imagePath, const std::string& mapPath, rom::SaveContext& context);

}  // namespace cli
