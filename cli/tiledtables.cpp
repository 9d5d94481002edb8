/*
 * Turns an entry table into a Tiled map and a Tiled map back into table entries, one cell for each
 * entry shown. Both directions use the same cell-to-entry mapping and the same tileset names, so a
 * map that was written can be read again. On import each cell's global id is resolved to a tileset
 * and a tile inside it, checked, and packed into an entry word, with the priority bit taken from
 * the second layer. The table is changed only after the last cell has passed.
 */
#include "cli/tiledtables.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "rom/blocks.h"
#include "rom/render.h"
#include "rom/tileentry.h"
#include "tmx/tmxfile.h"

namespace cli {

namespace {

struct Shape {
  int width;
  int height;
};

Shape ShapeOf(TiledTable kind) {
  return kind == TiledTable::Map ? Shape{rom::kMapGrid.columns, rom::kMapGrid.rows}
                                 : Shape{rom::kBlockOverviewTiles, rom::kBlockOverviewTiles};
}

// Export and import both place cells through here, so a cell returns to the entry it came from.
// For the blocks the result is an index into the whole change table, not into the 32 x 32 cells.
std::size_t EntryAt(TiledTable kind, int column, int row) {
  if (kind == TiledTable::Map) return rom::kMapGrid.PositionOf({column, row});
  return rom::BlockOverviewEntry({column, row});
}

// Column and row count from 0. The result of BlockOf is used without a test, which relies on every
// entry of the block overview belonging to a block.
std::string DescribeCell(TiledTable kind, int column, int row, const std::string& layer) {
  const std::size_t entry = EntryAt(kind, column, row);
  std::string where = "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") of layer \"" + layer + "\" (";
  if (kind == TiledTable::Blocks) where += "block " + std::to_string(*rom::BlockOf(entry)) + ", ";
  return where + "entry " + std::to_string(entry) + ")";
}

// Ids start at 1 because 0 is an empty cell. Palette 2, tile 5 gives 1 + 2 * 1024 + 5 = 2054; the
// highest, palette 7, tile 1023, gives 8192, just below the marker's id. The priority bit is
// dropped here and goes into its own layer.
std::uint32_t TileGid(std::uint16_t word) {
  const rom::TileEntry entry = rom::UnpackTileEntry(word);
  std::uint32_t gid = 1 + static_cast<std::uint32_t>(entry.Palette * kTilesPerPalette) + entry.Tile;
  if (entry.FlipX) gid |= tmx::kFlippedHorizontally;
  if (entry.FlipY) gid |= tmx::kFlippedVertically;
  return gid;
}

// The image height comes from a division that rounds down, so the tiles must fill whole rows. The
// marker's single tile becomes one column and one row.
tmx::TilesetRef Ref(std::uint32_t firstGid, std::string file, std::string name, std::string image, int tiles) {
  tmx::TilesetRef ref;
  ref.firstGid = firstGid;
  ref.source = std::move(file);
  tmx::Tileset& tileset = ref.tileset;
  tileset.name = std::move(name);
  tileset.tileWidth = tileset.tileHeight = rom::kTilePixels;
  tileset.tileCount = tiles;
  tileset.columns = std::min(tiles, rom::kSheetColumns);
  tileset.image = std::move(image);
  tileset.imageWidth = rom::kTilePixels * tileset.columns;
  tileset.imageHeight = rom::kTilePixels * (tiles / tileset.columns);
  return ref;
}

// What a tileset of an imported map stands for.
struct TilesetRole {
  std::uint32_t firstGid = 0;
  std::string name;
  // Empty when the name is none of the eight palette names. Such a tileset is refused only when a
  // cell of the tiles layer uses it.
  std::optional<int> palette;  // a palette's tiles
  bool priority = false;       // the priority marker
};

// Tilesets are recognised by name alone, not by first id or file, so a map whose tilesets were
// renumbered still imports.
std::vector<TilesetRole> Roles(const tmx::TileMap& map) {
  std::vector<TilesetRole> roles;
  for (const tmx::TilesetRef& ref : map.tilesets) {
    TilesetRole role{ref.firstGid, ref.tileset.name, std::nullopt, ref.tileset.name == kPriorityTilesetName};
    for (int palette = 0; palette < rom::kPalettes; ++palette) {
      if (ref.tileset.name == PaletteTilesetName(palette)) role.palette = palette;
    }
    roles.push_back(role);
  }
  // Resolve stops at the first tileset that starts after the id, so it needs them in ascending
  // order.
  std::sort(roles.begin(), roles.end(), [](const auto& a, const auto& b) { return a.firstGid < b.firstGid; });
  return roles;
}

// The tileset an id belongs to (the last one starting at or before it) and
// the tile's number inside it.
struct TileRef {
  const TilesetRole* tileset = nullptr;
  std::uint32_t tile = 0;
};

// With tilesets starting at 1 and 1025, id 1030 is tile 5 of the second. An id below the first
// start leaves the tileset null. No upper end is tested, so callers must check the tile number.
// The result points into `roles`, which has to outlive it.
TileRef Resolve(const std::vector<TilesetRole>& roles, std::uint32_t id) {
  TileRef found;
  for (const TilesetRole& role : roles) {
    if (role.firstGid > id) break;
    found = {&role, id - role.firstGid};
  }
  return found;
}

// The tile layers a map has shown so far: only "tiles" and "priority",
// each once.
class LayerNames {
 public:
  void Add(const std::string& name) {
    if (name != kTilesLayer && name != kPriorityLayer) {
      throw ImportError("the map has a tile layer \"" + name + "\"; only the layers \"" + kTilesLayer + "\" and \"" +
                        kPriorityLayer + "\" become entries");
    }
    // CellReader keeps one pointer for each name, so a second layer of the same name would
    // silently take the place of the first.
    if (std::find(seen_.begin(), seen_.end(), name) != seen_.end()) {
      throw ImportError("the map has two layers named \"" + name + "\"");
    }
    seen_.push_back(name);
  }

 private:
  std::vector<std::string> seen_;
};

// Both sides must match exactly: a map turned on its side, 256 x 32, is refused. The two tables
// share their width, so the height tells them apart.
TiledTable KindOfSize(int width, int height) {
  for (const TiledTable kind : {TiledTable::Map, TiledTable::Blocks}) {
    const Shape shape = ShapeOf(kind);
    if (width == shape.width && height == shape.height) return kind;
  }
  throw ImportError("the map is " + std::to_string(width) + " x " + std::to_string(height) +
                    " cells; the map is 32 x 256 and the blocks are 32 x 32");
}

// Reads the cells of one table.
class CellReader {
 public:
  // Keeps pointers to the map's layers instead of copies, so the map must outlive the reader.
  CellReader(const tmx::TileMap& map, TiledTable kind) : kind_(kind), roles_(Roles(map)) {
    LayerNames names;
    for (const tmx::TileLayer& layer : map.layers) {
      // Once the name is accepted, a layer that is not the tiles layer can only be the priority
      // layer, which the choice below relies on.
      names.Add(layer.name);
      (layer.name == kTilesLayer ? tiles_ : priority_) = &layer;
    }
    // Word follows both pointers without a test, so neither may stay null.
    if (tiles_ == nullptr) throw Missing(kTilesLayer);
    if (priority_ == nullptr) throw Missing(kPriorityLayer);
  }

  // Cells are stored row by row, as ToTiled appends them: in a map 32 wide, column 3 of row 2 is
  // cell 2 * 32 + 3 = 67. Each layer must hold width x height cells.
  std::uint16_t Word(int column, int row) const {
    const std::size_t cell = static_cast<std::size_t>(row) * static_cast<std::size_t>(ShapeOf(kind_).width) +
                             static_cast<std::size_t>(column);
    std::uint16_t word = TileWord(tiles_->cells[cell], column, row);
    if (HasMarker(priority_->cells[cell], column, row)) word |= rom::kPriorityBit;
    return word;
  }

 private:
  static ImportError Missing(const char* layer) {
    return ImportError(std::string("the map has no layer \"") + layer + "\"");
  }

  // It never returns, so the code after a failed check can rely on what was checked.
  [[noreturn]] void Refuse(int column, int row, const char* layer, const std::string& what) const {
    throw ImportError(DescribeCell(kind_, column, row, layer) + " " + what);
  }

  // Takes an id already stripped of its flag bits; the tileset in the result is never null.
  TileRef Tile(std::uint32_t id, int column, int row, const char* layer) const {
    const TileRef ref = Resolve(roles_, id);
    if (ref.tileset == nullptr)
      Refuse(column, row, layer, "holds tile id " + std::to_string(id) + ", which belongs to no tileset");
    return ref;
  }

  std::uint16_t TileWord(std::uint32_t gid, int column, int row) const {
    // The flags are masked off first, so a cell holding nothing but flip bits also counts as
    // empty.
    if ((gid & ~tmx::kFlagBits) == 0) Refuse(column, row, kTilesLayer, "is empty; every cell needs a tile");
    if (gid & (tmx::kFlippedDiagonally | tmx::kRotatedHexagonal120)) {
      Refuse(
          column, row, kTilesLayer,
          "is rotated; tiles can only be flipped horizontally and vertically here (rotating by 180 degrees is both)");
    }
    const TileRef ref = Tile(gid & ~tmx::kFlagBits, column, row, kTilesLayer);
    if (!ref.tileset->palette) {
      Refuse(column, row, kTilesLayer,
             "uses tileset \"" + ref.tileset->name + "\"; tiles come from the tilesets \"palette 0\" to \"palette 7\"");
    }
    // This can happen when the map's tilesets leave a gap between their id ranges: the ids in the
    // gap resolve to the tileset before it.
    if (ref.tile >= kTilesPerPalette) {
      Refuse(column, row, kTilesLayer,
             "uses tile " + std::to_string(ref.tile) + " of tileset \"" + ref.tileset->name + "\"; the last is 1023");
    }
    rom::TileEntry entry;
    entry.Palette = static_cast<std::uint8_t>(*ref.tileset->palette);
    entry.Tile = static_cast<std::uint16_t>(ref.tile);
    entry.FlipX = (gid & tmx::kFlippedHorizontally) != 0;
    entry.FlipY = (gid & tmx::kFlippedVertically) != 0;
    // The priority bit is not known here; Word adds it from the other layer.
    return rom::EntryWord(entry);
  }

  // Any flip of the marker still marks the cell: flipping a selection
  // across both layers flips the markers too.
  bool HasMarker(std::uint32_t gid, int column, int row) const {
    // An empty cell is the normal case in this layer and means that the entry's priority bit is
    // clear.
    const std::uint32_t id = gid & ~tmx::kFlagBits;
    if (id == 0) return false;
    const TileRef ref = Tile(id, column, row, kPriorityLayer);
    if (!ref.tileset->priority || ref.tile != 0) {
      Refuse(column, row, kPriorityLayer,
             "holds tile " + std::to_string(ref.tile) + " of tileset \"" + ref.tileset->name +
                 "\"; only the marker of tileset \"priority\" belongs there");
    }
    return true;
  }

  TiledTable kind_;
  std::vector<TilesetRole> roles_;
  const tmx::TileLayer* tiles_ = nullptr;
  const tmx::TileLayer* priority_ = nullptr;
};

}  // namespace

// Roles compares tileset names with this exact text, so changing it would make import refuse maps
// exported with the old names.
std::string PaletteTilesetName(int palette) { return "palette " + std::to_string(palette); }
std::string PaletteTilesetFile(int palette) { return "palette" + std::to_string(palette) + ".tsx"; }
std::string PaletteImageFile(int palette) { return "palette" + std::to_string(palette) + ".png"; }

// The first ids are 1, 1025, 2049 and so on up to 7169 for the palettes, then 8193 for the marker.
// TileGid computes ids from the same spacing without looking at this list, so the two must change
// together.
std::vector<tmx::TilesetRef> ExportedTilesets() {
  std::vector<tmx::TilesetRef> tilesets;
  for (int palette = 0; palette < rom::kPalettes; ++palette) {
    tilesets.push_back(Ref(1 + static_cast<std::uint32_t>(palette * kTilesPerPalette), PaletteTilesetFile(palette),
                           PaletteTilesetName(palette), PaletteImageFile(palette), kTilesPerPalette));
  }
  tilesets.push_back(Ref(kPriorityMarkerGid, kPriorityTilesetFile, kPriorityTilesetName, kPriorityImageFile, 1));
  return tilesets;
}

const rom::ProgramLayout& LayoutOf(TiledTable table) {
  return table == TiledTable::Map ? rom::MapLayout() : rom::BlockLayout();
}

const char* TableName(TiledTable table) { return table == TiledTable::Map ? "map" : "blocks"; }

// The size is checked against the layout's first table because EntryAt gives indexes into that
// whole table, even when only the blocks are shown.
tmx::TileMap ToTiled(const rom::EntryTable& table, TiledTable kind) {
  if (table.Size() != LayoutOf(kind).tables.front().entries)
    throw std::invalid_argument("the table has the wrong size");
  const Shape shape = ShapeOf(kind);
  tmx::TileMap map;
  map.width = shape.width;
  map.height = shape.height;
  map.tilesets = ExportedTilesets();
  tmx::TileLayer tiles{kTilesLayer, true, {}};
  tmx::TileLayer priority{kPriorityLayer, false, {}};
  for (int row = 0; row < shape.height; ++row) {
    for (int column = 0; column < shape.width; ++column) {
      // Each word is split between the two layers in the same step, which keeps their cells at
      // matching positions.
      const std::uint16_t word = table.At(EntryAt(kind, column, row));
      tiles.cells.push_back(TileGid(word));
      priority.cells.push_back(word & rom::kPriorityBit ? kPriorityMarkerGid : 0);
    }
  }
  map.layers = {std::move(tiles), std::move(priority)};
  return map;
}

TiledTable KindOf(const tmx::TileMap& map) { return KindOfSize(map.width, map.height); }

TiledFile ReadTiledFile(const std::string& path) {
  TiledFile file;
  LayerNames names;
  // The size check also records the kind, so `file.kind` is set while ReadMap is still running.
  // Both checks refer to locals of this function and must not be kept beyond the call.
  const tmx::MapChecks checks{[&](int width, int height) { file.kind = KindOfSize(width, height); },
                              [&](const std::string& name) { names.Add(name); }};
  file.map = tmx::ReadMap(path, checks);
  return file;
}

void FromTiled(const tmx::TileMap& map, TiledTable kind, rom::EntryTable& table) {
  if (KindOf(map) != kind) throw ImportError(std::string("the map does not have the size of the ") + TableName(kind));
  const CellReader reader(map, kind);
  const Shape shape = ShapeOf(kind);
  // Word may throw at any cell, even the last, so the words are collected here and stored only
  // once all of them are known.
  std::vector<std::pair<std::size_t, std::uint16_t>> words;
  for (int row = 0; row < shape.height; ++row) {
    for (int column = 0; column < shape.width; ++column) {
      words.emplace_back(EntryAt(kind, column, row), reader.Word(column, row));
    }
  }
  for (const auto& [entry, word] : words) table.Set(entry, word);
}

}  // namespace cli
