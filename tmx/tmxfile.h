// Reading and writing Tiled's map and tileset files.
#pragma once

#include <functional>
#include <string>

#include "tmx/tilemap.h"

namespace tmx {

// What a caller needs of a map, checked while it is read: its size as soon
// as the map's attributes are read, and each tile layer's name before that
// layer's data is decoded. A check throws to refuse the map; its exception
// leaves ReadMap as it is.
struct MapChecks {
  std::function<void(int width, int height)> size;
  std::function<void(const std::string& name)> tileLayer;
};

// Reads a finite map with its tile layers (also those inside layer groups)
// and its tilesets, external ones read from their .tsx files next to it,
// each file once. Only a regular file is read, never more of it than the
// reader's limits (tmx/readlimits.h) allow, and a file that declares a
// document type (which Tiled never writes) is refused. Throws TmxError
// naming the file and the fault.
TileMap ReadMap(const std::string& path, const MapChecks& checks = {});
Tileset ReadTileset(const std::string& path);

// Writes a map that refers to its tilesets by their `source` files (which
// the caller writes), every layer in `encoding`; a layer whose `visible` is
// false is written hidden. Each file is written by rom::WriteOutputFile,
// replacing one there only when `replace` is set. Throws rom::RomError when
// the file cannot be written.
void WriteMap(const std::string& path, const TileMap& map, Encoding encoding = Encoding::Csv, bool replace = true);
void WriteTileset(const std::string& path, const Tileset& tileset, bool replace = true);

}  // namespace tmx
