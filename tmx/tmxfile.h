// Reading and writing Tiled's map and tileset files.
#pragma once

#include <string>

#include "tmx/tilemap.h"

namespace tmx {

// Reads a finite map with its tile layers (also those inside layer groups)
// and its tilesets, external ones read from their .tsx files next to it.
// Throws TmxError naming the file and the fault.
TileMap ReadMap(const std::string& path);
Tileset ReadTileset(const std::string& path);

// Writes a map that refers to its tilesets by their `source` files (which
// the caller writes), every layer in `encoding`; a layer whose `visible` is
// false is written hidden. Throws TmxError when the file cannot be written.
void WriteMap(const std::string& path, const TileMap& map, Encoding encoding = Encoding::Csv);
void WriteTileset(const std::string& path, const Tileset& tileset);

}  // namespace tmx
