// Where the editors and vanto keep the user's own files, by the XDG base
// directory rules: a variable that is unset, empty or not an absolute path
// counts as unset, and its default below the home folder is used. The home
// folder is $HOME, or the user's entry in the password database when $HOME
// is unset or not absolute.
#pragma once

#include <string>

#include "rom/wording.h"

namespace rom {

// $XDG_CONFIG_HOME/vanto/editors.conf (default ~/.config/vanto/editors.conf):
// what the editors remember between runs, and the settings of backups and
// of the image's checksum.
std::string SettingsFile();
// $XDG_DATA_HOME/vanto/backups (default ~/.local/share/vanto/backups): a
// folder per image, holding copies of it as it was before it was saved.
std::string BackupsFolder();
// $XDG_STATE_HOME/vanto/recovery (default ~/.local/state/vanto/recovery):
// the unsaved edits of each editor that has any, for after a crash.
std::string RecoveryFolder();

// Each is empty when neither its variable nor a home folder is known.

// Makes `path` (absolute) a folder, with every folder above it that is
// missing; the folders it makes are private (mode 0700), as the XDG rules
// ask. Throws RomError through `refusal` when one cannot be made or a file
// stands in the way.
void MakePrivateFolders(const std::string& path, const Refusal& refusal);

}  // namespace rom
