// How the editors' tables look in Tiled, and back.
//
// Every palette is a tileset: "palette 0" .. "palette 7" hold tile numbers
// 0..1023 drawn in that palette (512 and above show the missing-tile
// picture), so choosing a tile from another tileset changes the palette.
// The layer "tiles" holds one cell per entry: the entry's tile from its
// palette's tileset, its mirrors as Tiled's own horizontal and vertical
// flips. The hidden layer "priority" marks, with the one tile of the
// tileset "priority", the entries whose priority bit is set; the editors
// never draw that bit, so the marker is not part of the picture either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "rom/entrytable.h"
#include "rom/layout.h"
#include "rom/tileentry.h"
#include "tmx/tilemap.h"

namespace cli {

// A Tiled map that cannot become the table it stands for; the message
// names the first offending cell.
class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TiledTable {
  Map,     // map.tmx: the 8192 map entries, 32 x 256 cells
  Blocks,  // blocks.tmx: the change table's 256 blocks, 32 x 32 cells
};

constexpr int kTilesPerPalette = rom::kEntryTileNumbers;
constexpr std::uint32_t kPriorityMarkerGid = 1 + rom::kPalettes * kTilesPerPalette;
constexpr const char* kTilesLayer = "tiles";
constexpr const char* kPriorityLayer = "priority";

// The tilesets as the exported maps name them: their names and files.
std::string PaletteTilesetName(int palette);  // "palette 4"
std::string PaletteTilesetFile(int palette);  // "palette4.tsx"
std::string PaletteImageFile(int palette);    // "palette4.png"
constexpr const char* kPriorityTilesetName = "priority";
constexpr const char* kPriorityTilesetFile = "priority.tsx";
constexpr const char* kPriorityImageFile = "priority.png";

// The nine tilesets both exported maps use, with their files.
std::vector<tmx::TilesetRef> ExportedTilesets();

const rom::ProgramLayout& LayoutOf(TiledTable table);
const char* TableName(TiledTable table);  // "map" or "blocks", also the file's stem

// The Tiled map of a table: the whole map, or the change table's blocks.
tmx::TileMap ToTiled(const rom::EntryTable& table, TiledTable kind);

// Which table a Tiled map stands for, told by its size. Throws ImportError.
TiledTable KindOf(const tmx::TileMap& map);

// A map file read for import: which table it stands for, and its cells.
struct TiledFile {
  TiledTable kind = TiledTable::Map;
  tmx::TileMap map;
};

// Reads a map file as import does: its size and each tile layer's name are
// checked before any layer's data is decoded, so that only a map of one of
// the two tables, with no layers but "tiles" and "priority", is decoded at
// all. Throws tmx::TmxError or ImportError.
TiledFile ReadTiledFile(const std::string& path);

// Writes the map's cells into the entries they stand for; the table's other
// entries are kept. Checks everything first and changes nothing when it
// throws ImportError.
void FromTiled(const tmx::TileMap& map, TiledTable kind, rom::EntryTable& table);

}  // namespace cli
