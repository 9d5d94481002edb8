/*
 * Decodes an image with the layout of the editor whose picture is wanted, then hands the decoded
 * table and graphics to the matching renderer.
 */
#include "cli/pictures.h"

#include "rom/entrytable.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/render.h"

namespace cli {

rom::PixelCanvas RenderPicture(rom::ByteView image, Picture picture, int palette) {
  const rom::LoadedRom loaded =
      rom::DecodeRom(image, picture == Picture::Blocks ? rom::BlockLayout() : rom::MapLayout());
  const rom::EntryTable table = rom::EntryTable::FromLoaded(loaded.tables);
  switch (picture) {
    case Picture::Map: return rom::RenderMap(table, loaded.graphics);
    case Picture::Blocks: return rom::RenderBlocks(table, loaded.graphics);
    // The sheet shows no table entries, so it is drawn below from the graphics and one palette.
    case Picture::Sheet: break;
  }
  rom::TileEntry look;
  look.Palette = static_cast<std::uint8_t>(palette);
  return rom::RenderSheet(look, loaded.graphics);
}

}  // namespace cli
