// The save of an editor's tables, the one save of both editors and of the
// command line: rom/save.cpp reads as its recipe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rom/bytes.h"
#include "rom/filesave.h"
#include "rom/layout.h"
#include "rom/relocate.h"
#include "rom/savechecks.h"
#include "rom/savecontext.h"
#include "rom/savequestions.h"

namespace rom {

// The save of an editor's tables on that path, in this order: the checks
// before anything is written (CheckSavableFile); the questions
// (QuestionBeforeSaving), which end the save with nothing written; the
// tables relocated in memory and the image read back
// (SaveTablesInImage); and the file replaced atomically, keeping its mode,
// owner, group and extended attributes and the backup `context` plans
// (SaveImageFile). A save that succeeds records the image and the tables
// written, and what it did, in `context`.
[[nodiscard]] std::optional<SaveQuestion> SaveTables(const std::string& path, const ProgramLayout& layout,
                                                     const std::vector<Bytes>& tables, SaveContext& context);
// A save that knows nothing of earlier loads or saves.
[[nodiscard]] std::optional<SaveQuestion> SaveTables(const std::string& path, const ProgramLayout& layout,
                                                     const std::vector<Bytes>& tables);

// The save on an image in memory: reads what must be kept, relocates
// `tables` (one table per layout entry; relocate.h), then reads the image
// back as a load would read it (readback.h): this editor's tables must be
// `tables`, and the other editors' tables, the overworld graphics and the
// palettes what they were. Throws RomError, leaving `image` unchanged,
// when the old pointers lie past the end, there is no room, or the image
// would not read back as meant. Returns where the tables went.
SaveReport SaveTablesInImage(Bytes& image, const ProgramLayout& layout, const std::vector<Bytes>& tables);

}  // namespace rom
