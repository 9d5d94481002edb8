// The questions a save of an editor's tables asks before it writes
// anything, and their wording.
#pragma once

#include <optional>
#include <string>

#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/savecontext.h"

namespace rom {

// What a save needs the user's word on before it writes anything; the
// file is left untouched until the save is tried again.
struct SaveQuestion {
  enum class Kind { TablesChangedOnDisk, FileHasOtherNames };
  Kind kind;
  std::string text;    // what saving would do, in the user's words
  TablesOnDisk found;  // TablesChangedOnDisk: what is on disk now
  // Records the user's yes, so that the next save with `context` goes
  // ahead (unless the file changes once more).
  void Agree(SaveContext& context) const;
};

// The first question a save of `layout`'s tables into `file` (opened as
// `path`) needs answered, in the order they matter: whether this editor's
// tables there changed since `context` last knew them, then whether the
// file has other names. Nothing when the save may go ahead.
std::optional<SaveQuestion> QuestionBeforeSaving(ImageFileForSaving& file, const std::string& path,
                                                 const ProgramLayout& layout, const SaveContext& context);

}  // namespace rom
