// How the user's work is kept, as the user set it for both editors and
// vanto: how many backups of each image to keep (0: none), whether every
// save sets the image's checksum right, and whether the editors keep
// unsaved edits for recovery after a crash. Kept in the editors' settings
// file, group "saving"; a value never set reads as its default, so that
// saves write what they always have (backups and recovery files are on
// unless turned off).
#pragma once

#include "rom/backups.h"
#include "rom/save.h"

namespace ui {

constexpr int kMostBackupsKept = 999;

struct SavingSettings {
  int backupsKept = rom::kDefaultBackupsKept;  // 0..kMostBackupsKept
  bool fixChecksum = false;
  bool keepRecovery = true;
};

SavingSettings ReadSavingSettings();
// Writes only what differs from the file.
void WriteSavingSettings(const SavingSettings& settings);

// Puts them into a save's context: the backups folder of this user and the
// number kept (the images backed up so far stay), and the checksum switch.
void ApplySavingSettings(const SavingSettings& settings, rom::SaveContext& context);

}  // namespace ui
