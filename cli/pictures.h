// The pictures the command line renders from an image: what the editors
// draw, from the tables and graphics they load.
#pragma once

#include "rom/bytes.h"
#include "rom/canvas.h"

namespace cli {

enum class Picture {
  Map,     // the map window's 256 x 2048 pixels
  Blocks,  // the 256 blocks as the block window shows each, 16 x 16 of them
  Sheet,   // the picker's 512 tiles, unmirrored, in one palette
};

// The palette the picker starts with.
constexpr int kDefaultSheetPalette = 7;

// Throws rom::RomError when the image does not load as the editor of that
// picture loads it (the sheet: as the map editor does).
rom::PixelCanvas RenderPicture(rom::ByteView image, Picture picture, int palette = kDefaultSheetPalette);

}  // namespace cli
