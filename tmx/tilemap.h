// What this project reads from and writes to Tiled's map (TMX) and tileset
// (TSX) files: finite orthogonal maps of tile layers whose cells hold global
// tile ids, and tilesets cut from one image.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tmx {

// A file Tiled could not have written, or one this project cannot take;
// the message names the file and what is wrong.
class TmxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The top bits of a cell's global tile id are Tiled's flip flags; the rest
// is the id (0 = empty cell, else the tileset's first id plus the tile).
constexpr std::uint32_t kFlippedHorizontally = 0x80000000u;
constexpr std::uint32_t kFlippedVertically = 0x40000000u;
constexpr std::uint32_t kFlippedDiagonally = 0x20000000u;
constexpr std::uint32_t kRotatedHexagonal120 = 0x10000000u;
constexpr std::uint32_t kFlagBits = 0xF0000000u;

struct Tileset {
  std::string name;
  int tileWidth = 8;
  int tileHeight = 8;
  int tileCount = 0;
  int columns = 0;
  std::string image;  // the image file, relative to the tileset's file
  int imageWidth = 0;
  int imageHeight = 0;
};

// A map's use of a tileset: from its first global id on, ids name its tiles.
struct TilesetRef {
  std::uint32_t firstGid = 1;
  std::string source;  // the .tsx file as the map names it; empty when embedded
  Tileset tileset;     // read from that file, or embedded in the map
};

struct TileLayer {
  std::string name;
  bool visible = true;
  std::vector<std::uint32_t> cells;  // width x height ids, row by row, flags included
};

struct TileMap {
  int width = 0;
  int height = 0;
  int tileWidth = 8;
  int tileHeight = 8;
  std::vector<TilesetRef> tilesets;
  std::vector<TileLayer> layers;  // in file order, bottom first
};

// How a layer's cells are stored in a map file.
enum class Encoding { Csv, Base64, Base64Zlib, Base64Gzip };

}  // namespace tmx
