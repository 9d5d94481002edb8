// The texts of the main windows' status bars: the entry under the pointer
// and what a save did.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

#include "rom/relocate.h"

namespace editor {

// The entry at `position` holding `word`, after `place` (where it is shown):
// "(3,10) #323 tile 40 pal 6 X-P $5828". The flags are X and Y for
// the mirrors and P for priority, "-" where clear.
QString DescribeEntry(const QString& place, std::size_t position, std::uint16_t word);

// One line: where each table went, its size, and whether the image grew.
QString DescribeSave(const QString& imageName, const rom::SaveReport& report);
// What follows it when the backup before the save failed: "; no backup
// was made: <why>", or nothing.
QString DescribeBackupProblem(const QString& problem);

}  // namespace editor
