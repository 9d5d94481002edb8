// What differs between a clean image and an edited one: the entries the
// editors edit, cell by cell and quadrant by quadrant, whether the graphics
// or the palettes differ, and what else a save changed (tables moved,
// pointers, growth) in bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rom/canvas.h"
#include "rom/entrytable.h"

namespace cli {

struct TableMove {
  std::string table;  // "the map's low-byte stream"
  std::uint32_t before = 0;
  std::uint32_t after = 0;
};

struct ImageDiff {
  std::vector<rom::EntryChange> map;     // map entries 0..8191
  std::vector<rom::EntryChange> blocks;  // change-table entries 2304..3327
  // Change-table entries before the blocks, which no editor shows.
  std::size_t otherChangeTableEntries = 0;
  bool graphicsChanged = false;
  bool palettesChanged = false;
  // The cartridge contents' sizes (without copier header) and whether each
  // file has a header.
  std::int64_t cleanSize = 0;
  std::int64_t imageSize = 0;
  bool cleanHeader = false;
  bool imageHeader = false;
  // Bytes of the cartridge contents that differ, the shorter image read as
  // zeros past its end; and those of them outside the editors' tables and
  // their pointer fields in either image.
  std::int64_t bytesDiffering = 0;
  std::int64_t bytesDifferingElsewhere = 0;
  std::vector<TableMove> moves;

  // The edited image's map and graphics, for its picture.
  rom::EntryTable imageMap;
  rom::TilesAndPalettes imageGraphics;
};

// Compares two image files, both read as the editors read them. Throws
// rom::RomError ("Cannot load <path>: ...") when either is not an image of
// the game.
ImageDiff DiffImageFiles(const std::string& clean, const std::string& image);

std::string DiffText(const ImageDiff& diff);
std::string DiffJson(const ImageDiff& diff);

// The edited map at 1x as the map editor draws it, every changed cell
// outlined in a colour that is in none of the palettes.
rom::PixelCanvas ChangesPicture(const ImageDiff& diff);

}  // namespace cli
