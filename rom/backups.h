// Backups of an image: the file as it was before a save changed it, each
// in the image's own folder below the backups folder, named by the time it
// was made (UTC, so that names sort by time), private to the user, and
// complete or not there at all (see newbackup.h for how one is made).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace rom {

// How many backups of an image are kept unless the user says otherwise.
constexpr int kDefaultBackupsKept = 10;

// Gives the open image file `fd` (named `target`) the name `name` in the
// folder open as `folder`; returns 0 or the error number why it cannot.
using ImageLinker = std::function<int(int fd, const std::string& target, int folder, const std::string& name)>;

// What the save path does about backups over the saves of one run of a
// program.
struct BackupPlan {
  std::string folder;  // the backups folder (see userfolders.h)
  int keep = 0;        // the newest backups kept of each image; 0: none made
  // The images (resolved paths) backed up so far: a run backs an image up
  // before its first save into it only.
  std::set<std::string> made;
  // How a backup links the old image file; none: LinkImageFile
  // (newbackup.h). Tests refuse the link here to take the copy.
  ImageLinker link;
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

// The path in `folder` (the image's backups folder) of a backup of the
// image made at `now`: its time and the image's extension, or the next
// millisecond's that no file has, when two come within one.
std::string FreeBackupPath(const std::string& folder, const std::string& imagePath, std::int64_t now);

// Removes the image's oldest backups until `keep` are left, `newest` among
// them even when a clock set back makes others look newer. Only complete
// backups count: a backup is named as one only once it is complete.
void RemoveOldBackups(const std::string& backupsFolder, const std::string& imagePath, int keep,
                      const std::string& newest);

// The time a backup was made as its name gives it: "2024-05-01T22-06-37.123Z".
std::string BackupTimeName(std::int64_t madeAt);

// Milliseconds since 1970, UTC, now.
std::int64_t MillisecondsNow();

}  // namespace rom
