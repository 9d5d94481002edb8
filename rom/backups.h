// Backups of an image: copies of the file as it was before a save changed
// it, each in the image's own folder below the backups folder, named by the
// time it was made (UTC, so that names sort by time), private to the user,
// and written with a save's care: complete, or not there at all.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "rom/bytes.h"

namespace rom {

// How many backups of an image are kept unless the user says otherwise.
constexpr int kDefaultBackupsKept = 10;

// What the save path does about backups over the saves of one run of a
// program.
struct BackupPlan {
  std::string folder;  // the backups folder (see userfolders.h)
  int keep = 0;        // the newest backups kept of each image; 0: none made
  // The images (resolved paths) backed up so far: a run backs an image up
  // before its first save into it only.
  std::set<std::string> made;
};

// What the last save did about its backup: the backup made, or why none
// could be. Both are empty when none was due.
struct BackupOutcome {
  std::string made;
  std::string problem;
};

struct Backup {
  std::string path;
  std::int64_t madeAt = 0;  // milliseconds since 1970-01-01 00:00 UTC
  std::int64_t size = 0;    // bytes
};

// The folder of the backups of the image at `imagePath` (resolved): its
// name, then a hash of its whole path, so that images of one name in
// different folders keep apart.
std::string BackupFolderOf(const std::string& backupsFolder, const std::string& imagePath);

// The path of the image's backups are kept under: `path` with links
// resolved, as a save names it; for an image that is gone, its folder's
// path resolved and its name.
std::string ResolvedImagePath(const std::string& path);

// The image's backups, newest first; none when its folder does not exist.
// Files in the folder that are not named as backups are left out.
std::vector<Backup> ListBackups(const std::string& backupsFolder, const std::string& imagePath);

// Writes `fileBytes`, the image file as it is, as the image's backup made
// at `now` (milliseconds since 1970, UTC), with mode 0600 in private
// folders; only once it is complete are the backups beyond the newest
// `keep` removed. Throws RomError ("Cannot back up <image>: <why>"),
// leaving every backup there was. Returns the new backup's path. The
// caller holds the image's save lock, so no other backup of it is made
// meanwhile.
std::string MakeBackup(const std::string& backupsFolder, const std::string& imagePath, ByteView fileBytes, int keep,
                       std::int64_t now);

// The time a backup was made as its name gives it: "2024-05-01T22-06-37.123Z".
std::string BackupTimeName(std::int64_t madeAt);

// Milliseconds since 1970, UTC, now.
std::int64_t MillisecondsNow();

}  // namespace rom
