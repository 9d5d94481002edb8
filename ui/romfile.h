// The one load path and the one save path both editors take: ask for the
// file, run the data layer, and show its message when it refuses.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "rom/bytes.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "ui/romdialogs.h"

class QWidget;

namespace ui {

// Loads `path`, or the file the user chooses when `path` is empty. Gives
// nothing when the user cancels or the data layer refuses the file (its
// message has then been shown).
std::optional<rom::LoadedRom> LoadRomFile(QWidget* parent, const RomDialogs& dialogs,
                                          const rom::ProgramLayout& layout, QString path);

// Relocates the editor's tables into the existing image the user chooses.
// False when the user cancels or the save fails (its message shown).
bool SaveRomFile(QWidget* parent, const RomDialogs& dialogs, const rom::ProgramLayout& layout,
                 const std::vector<rom::Bytes>& tables);

}  // namespace ui
