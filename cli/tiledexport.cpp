#include "cli/tiledexport.h"

#include <QImage>

#include <filesystem>
#include <system_error>

#include "rom/imagefile.h"
#include "rom/load.h"
#include "rom/outputfile.h"
#include "rom/paths.h"
#include "rom/save.h"
#include "rom/render.h"
#include "tmx/tmxfile.h"
#include "ui/imageexport.h"

namespace cli {

namespace {

constexpr std::uint32_t kMarkerInk = 0xFFFFD000;  // opaque amber

std::string MapFile(TiledTable kind) { return std::string(TableName(kind)) + ".tmx"; }

// Every file an export writes.
std::vector<std::string> ExportedFiles() {
  std::vector<std::string> files{kPriorityImageFile};
  for (int palette = 0; palette < rom::kPalettes; ++palette) files.push_back(PaletteImageFile(palette));
  for (const tmx::TilesetRef& ref : ExportedTilesets()) files.push_back(ref.source);
  for (const TiledTable kind : {TiledTable::Map, TiledTable::Blocks}) files.push_back(MapFile(kind));
  return files;
}

// Each palette's tiles: the picker's sheet in that palette, unmirrored,
// carried on to the tile numbers that have no pixels.
void WritePaletteImages(const rom::TilesAndPalettes& graphics, const std::string& folder) {
  for (int palette = 0; palette < rom::kPalettes; ++palette) {
    rom::TileEntry look;
    look.Palette = static_cast<std::uint8_t>(palette);
    ui::WritePng(rom::RenderSheet(look, graphics, kTilesPerPalette), rom::JoinPath(folder, PaletteImageFile(palette)));
  }
}

// The priority marker: an amber frame and centre, see-through elsewhere,
// so the tiles stay visible under the layer when it is shown.
void WritePriorityImage(const std::string& folder) {
  QImage marker(rom::kTilePixels, rom::kTilePixels, QImage::Format_ARGB32);
  marker.fill(Qt::transparent);
  for (int i = 0; i < rom::kTilePixels; ++i) {
    for (const auto& [x, y] : {std::pair{i, 0}, {i, rom::kTilePixels - 1}, {0, i}, {rom::kTilePixels - 1, i}}) {
      marker.setPixel(x, y, kMarkerInk);
    }
  }
  for (int y = 3; y <= 4; ++y)
    for (int x = 3; x <= 4; ++x) marker.setPixel(x, y, kMarkerInk);
  ui::WritePng(marker, rom::JoinPath(folder, kPriorityImageFile));
}

}  // namespace

void ExportToTiled(const std::string& imagePath, const std::string& folder, tmx::Encoding encoding, bool overwrite) {
  const rom::Bytes image = rom::ReadImageFile(imagePath);
  const rom::LoadedRom map = rom::DecodeRom(image, rom::MapLayout());
  const rom::LoadedRom blocks = rom::DecodeRom(image, rom::BlockLayout());
  for (const TiledTable kind : {TiledTable::Map, TiledTable::Blocks}) {
    const std::string path = rom::JoinPath(folder, MapFile(kind));
    // A link counts, even one that leads nowhere.
    if (!overwrite && std::filesystem::exists(std::filesystem::symlink_status(path))) {
      throw std::runtime_error(path +
                               " exists and may hold edits not yet imported; export into another folder, "
                               "or pass --overwrite to replace it");
    }
  }
  // Every name is checked before anything is written: a symbolic link
  // planted in the folder is replaced, never written through, and anything
  // else that is not a regular file is refused.
  for (const std::string& file : ExportedFiles()) {
    if (std::filesystem::exists(folder)) rom::CheckOutputName(rom::JoinPath(folder, file), true);
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("Cannot create " + folder + ": " + error.message());
  WritePaletteImages(map.graphics, folder);
  WritePriorityImage(folder);
  for (const tmx::TilesetRef& ref : ExportedTilesets()) {
    tmx::WriteTileset(rom::JoinPath(folder, ref.source), ref.tileset);
  }
  for (const auto& [kind, loaded] : {std::pair{TiledTable::Map, &map}, std::pair{TiledTable::Blocks, &blocks}}) {
    tmx::WriteMap(rom::JoinPath(folder, MapFile(kind)), ToTiled(rom::EntryTable::FromLoaded(loaded->tables), kind),
                  encoding);
  }
}

ImportResult ImportFromTiled(const std::string& imagePath, const std::string& mapPath, rom::SaveContext& context) {
  const TiledFile file = ReadTiledFile(mapPath);
  const tmx::TileMap& map = file.map;
  ImportResult result;
  result.table = file.kind;
  const rom::ProgramLayout& layout = LayoutOf(result.table);
  const rom::EntryTable before = rom::EntryTable::FromLoaded(rom::LoadRom(imagePath, layout).tables);
  rom::EntryTable after = before;
  FromTiled(map, result.table, after);
  result.changedEntries = rom::DifferingEntries(before, after, 0, after.Size()).size();
  if (result.changedEntries == 0) return result;
  // Nobody can be asked here: what a save would need the user's word on
  // refuses it.
  if (const auto question = rom::SaveTables(imagePath, layout, after.ToTables(), context)) {
    throw rom::RomError("Cannot save " + imagePath + ": " + question->text + " Nothing was saved.");
  }
  return result;
}

}  // namespace cli
