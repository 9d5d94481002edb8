// The texts of the main windows' status bars: the entry under the pointer
// and what a save did, short and in full.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

#include "rom/backups.h"
#include "rom/save.h"

namespace editor {

// The entry at `position` holding `word`, after `place` (where it is shown):
// "(3,10) #323 tile 40 pal 6 X-P $5828". The flags are X and Y for
// the mirrors and P for priority, "-" where clear.
QString DescribeEntry(const QString& place, std::size_t position, std::uint16_t word);

// A save in a sentence short enough for a narrow status bar: where the
// tables went (back to back from the first one's address), and whether and
// to what size the image grew; "no backup" when the backup due before it
// could not be made.
QString SaveSentence(const rom::SaveReport& report, const rom::BackupOutcome& backup);
// The whole report, a line each: the image saved, where each table went
// and its size, the image's size before and after, and the backup made
// before the save or why none could be.
QString SaveReportText(const QString& imagePath, const rom::SaveReport& report, const rom::BackupOutcome& backup);

}  // namespace editor
