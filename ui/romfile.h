// The one load path and the one save path both editors take: ask for the
// file, run the data layer, and show its message when it refuses.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "rom/bytes.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/save.h"
#include "ui/romdialogs.h"

class QWidget;

namespace ui {

// Runs a step that reads or writes `path` and shows why it failed (the data
// layer's message, or "<verb> <path>: unexpected error"); nothing escapes.
// Returns whether the step went through.
bool RunReporting(QWidget* parent, const RomDialogs& dialogs, const QString& verb, const QString& path,
                  const std::function<void()>& step);

struct OpenedRom {
  QString path;
  rom::LoadedRom rom;
};

// Loads `path`, or the file the user chooses when `path` is empty. Gives
// nothing when the user cancels or the file is refused (its message has
// then been shown); nothing of any kind escapes. `onDisk`, when given, is
// set to the tables as the image holds them, for the next save to check.
std::optional<OpenedRom> LoadRomFile(QWidget* parent, const RomDialogs& dialogs, const rom::ProgramLayout& layout,
                                     QString path, rom::TablesOnDisk* onDisk = nullptr);

struct SavedRom {
  QString path;
  rom::SaveReport report;
  rom::BackupOutcome backup;
};

// Saves the editor's tables into the existing image `path` (rom::SaveTables),
// or the one the user chooses when `path` is empty, asking first when the data layer
// needs the user's word (the tables in `context`'s image changed since, or
// the file has other names). Gives the path saved into and what the save
// did, or nothing when the user cancels, says no, or the save fails (its
// message shown). `context`, when given, is what the window keeps from
// save to save (its backups, the checksum switch, the tables on disk,
// which hold the image saved and the tables written after a save; the
// user's yes to a question holds for one save only). While another program
// saves the same image, the save waits for it with the window answering
// (ui/savewait.h).
std::optional<SavedRom> SaveRomFile(QWidget* parent, const RomDialogs& dialogs, const rom::ProgramLayout& layout,
                                    const std::vector<rom::Bytes>& tables, QString path,
                                    rom::SaveContext* context = nullptr);

}  // namespace ui
