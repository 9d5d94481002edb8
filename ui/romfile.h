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

struct OpenedRom {
  QString path;
  rom::LoadedRom rom;
};

// Loads `path`, or the file the user chooses when `path` is empty. Gives
// nothing when the user cancels or the data layer refuses the file (its
// message has then been shown).
std::optional<OpenedRom> LoadRomFile(QWidget* parent, const RomDialogs& dialogs, const rom::ProgramLayout& layout,
                                     QString path);

// Relocates the editor's tables into the existing image `path`, or the one
// the user chooses when `path` is empty. Gives the path saved into, or an
// empty string when the user cancels or the save fails (its message shown).
QString SaveRomFile(QWidget* parent, const RomDialogs& dialogs, const rom::ProgramLayout& layout,
                    const std::vector<rom::Bytes>& tables, QString path);

}  // namespace ui
