// The checks a save makes before it writes anything: every save, of either
// editor and of the command line, refuses a file that is not plainly an
// image of the game that the saving editor may write into.
#pragma once

#include "rom/bytes.h"
#include "rom/layout.h"

namespace rom {

// Whether an image is one a save of `layout`'s tables may write into: its
// overworld graphics files and this editor's tables are where their
// pointers say, at cartridge addresses (the upper half of a bank), inside
// the image, and complete (the graphics files end with their end marker
// and hold no more than their quarter of the tile sheet). Loading is more
// lenient; a save never writes into a file that is not plainly an image of
// the game. Throws RomError saying what is wrong.
void CheckSavableImage(ByteView image, const ProgramLayout& layout);

// The check every save of an editor's tables makes first
// (CheckSavableImage). Throws RomError "nothing was written, because it
// does not look like an image of the game: <why>".
void CheckSavableFile(ByteView image, const ProgramLayout& layout);

}  // namespace rom
