/*
 * Names, finds and prunes the backups of an image, with the file name as the only record of when
 * each was made. BackupTimeName writes that time and TimeOfName accepts only names it would write
 * again, so other files in the folder are neither listed nor removed. The folder depends on a hash
 * of the image's path, so callers must pass the same spelling each time, which ResolvedImagePath
 * provides. FreeBackupPath only picks a name and creates nothing.
 */
#include "rom/backups.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "rom/fnvhash.h"
#include "rom/paths.h"

namespace rom {

namespace {

// A backup's name: its time, then the image's extension.
constexpr std::size_t kTimeNameLength = 24;  // "2024-05-01T22-06-37.123Z"
// Of the image's name in its folder's name: enough to recognise it.
constexpr std::size_t kNameKept = 100;

// ".smc" of "game.smc"; nothing of "game" or ".hidden", nor of a long or
// odd tail that is no extension.
std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // The dot and at most seven characters after it pass; a longer tail counts as part of the name.
  if (dot == std::string::npos || dot == 0 || name.size() - dot > 8) return {};
  const std::string extension = name.substr(dot);
  const bool plain = std::all_of(extension.begin() + 1, extension.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
  return plain ? extension : std::string();
}

// The time a backup's name gives, or -1 for a name that is no backup's.
std::int64_t TimeOfName(const std::string& name) {
  if (name.size() < kTimeNameLength) return -1;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  // Seven numbers are counted even if the final Z is absent; the comparison with the rewritten
  // name below catches that.
  if (std::sscanf(name.c_str(), "%4d-%2d-%2dT%2d-%2d-%2d.%3dZ", &year, &month, &day, &hour, &minute, &second,
                  &millisecond) != 7) {
    return -1;
  }
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // timegm reads the fields as UTC and carries impossible dates over: 30 February 2024 becomes 1
  // March, and the name then fails the comparison.
  const std::int64_t madeAt = static_cast<std::int64_t>(::timegm(&fields)) * 1000 + millisecond;
  // Only the name this time is written as: no stray digits or signs.
  if (name.compare(0, kTimeNameLength, BackupTimeName(madeAt)) != 0) return -1;
  const std::string rest = name.substr(kTimeNameLength);
  // The "x" stands in for a name, since ExtensionOf finds nothing in a string that starts with its
  // only dot. A rest such as ".smc.tmp" yields ".tmp" and is refused.
  if (!rest.empty() && ExtensionOf("x" + rest) != rest) return -1;
  return madeAt;
}

bool Exists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a dangling link still counts as a name in use.
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::string BackupTimeName(std::int64_t madeAt) {
  const std::time_t seconds = static_cast<std::time_t>(madeAt / 1000);
  std::tm fields{};
  ::gmtime_r(&seconds, &fields);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d-%02d-%02d.%03dZ", fields.tm_year + 1900, fields.tm_mon + 1,
                fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec, static_cast<int>(madeAt % 1000));
  return text;
}

std::int64_t MillisecondsNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string BackupFolderOf(const std::string& backupsFolder, const std::string& imagePath) {
  char hash[24];
  // A dash, 16 hex digits and the closing zero take 18 of the 24 bytes.
  std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(Fnv1a64(imagePath)));
  return backupsFolder + "/" + NameOf(imagePath).substr(0, kNameKept) + hash;
}

std::string ResolvedImagePath(const std::string& path) {
  if (std::optional<std::string> resolved = RealPath(path)) return *resolved;
  // A file that does not exist cannot be resolved itself, but its folder may be; if that fails
  // too, the path is returned as given.
  const std::optional<std::string> folder = RealPath(FolderOf(path));
  return folder ? JoinPath(*folder, NameOf(path)) : path;
}

std::vector<Backup> ListBackups(const std::string& backupsFolder, const std::string& imagePath) {
  const std::string folder = BackupFolderOf(backupsFolder, imagePath);
  std::vector<Backup> backups;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return backups;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    const std::int64_t madeAt = TimeOfName(name);
    struct stat status {};
    const std::string path = folder + "/" + name;
    // Links and folders are left out even when named like a backup; "." and ".." fail already by
    // their length.
    if (madeAt < 0 || ::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    backups.push_back({path, madeAt, static_cast<std::int64_t>(status.st_size)});
  }
  ::closedir(listing);
  // RemoveOldBackups relies on this order. Equal times, possible with different extensions, are
  // settled by path so that the order is fixed.
  std::sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) {
    return a.madeAt != b.madeAt ? a.madeAt > b.madeAt : a.path > b.path;
  });
  return backups;
}

std::string FreeBackupPath(const std::string& folder, const std::string& imagePath, std::int64_t now) {
  const std::string extension = ExtensionOf(NameOf(imagePath));
  std::string path;
  // The empty path lets the first round run; if the name ending .123Z is taken, .124Z is tried
  // next.
  for (std::int64_t madeAt = now; path.empty() || Exists(path); ++madeAt) {
    path = folder + "/" + BackupTimeName(madeAt) + extension;
  }
  return path;
}

void RemoveOldBackups(const std::string& backupsFolder, const std::string& imagePath, int keep,
                      const std::string& newest) {
  // Counts `newest` from the start, wherever it sorts: with keep 3, it and the first two others
  // stay and the rest are unlinked.
  std::size_t kept = 1;
  for (const Backup& backup : ListBackups(backupsFolder, imagePath)) {
    // Compared as text, so `newest` must be spelled as ListBackups builds it: the folder, a slash,
    // the name.
    if (backup.path == newest) continue;
    if (kept < static_cast<std::size_t>(keep))
      ++kept;
    else
      ::unlink(backup.path.c_str());
  }
}

}  // namespace rom
