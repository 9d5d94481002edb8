// A backup being made around a save: begun once the save's new file is
// complete, just before it takes the image's name, and finished just after.
// A save renames a new file over the old one and never writes into the old
// file, so where it can, the backup is the old file itself: a second name
// for it in the backups folder, made private and given its time name once
// the save has taken the image's name from it. Where that cannot be, the
// backup is a copy of the old file, written, read back and synced before
// the save's rename and named after it. Either way it is complete or not
// there at all, and a save that fails leaves none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rom/backups.h"
#include "rom/bytes.h"
#include "rom/filehandle.h"
#include "rom/imagefile.h"
#include "rom/replacement.h"
#include "rom/wording.h"

namespace rom {

// The link a backup makes by default: of the open file itself where the
// system allows, by its resolved path `target` otherwise (the backup then
// checks that the name leads to the open file).
int LinkImageFile(int fd, const std::string& target, int folder, const std::string& name);

class NewBackup {
 public:
  // Begins the backup of `file`, held for a save whose new file is complete,
  // in the image's folder below `plan.folder`. The old file becomes the
  // backup when it has one name only (a file with others lives on under
  // them after the save, and what is written through them would change the
  // backup), belongs to the user, lies on the backups folder's file system
  // and the link leads to the very file the save holds; otherwise its bytes
  // are copied. Holds the image's folder of backups until it ends, so that
  // no other program's backup of the image comes between. Throws RomError
  // ("Cannot back up <image>: <why>") and leaves nothing behind.
  NewBackup(const BackupPlan& plan, const ImageFileForSaving& file, std::int64_t now);
  // Begins a copy of `fileBytes` as the backup of the image at `imagePath`.
  NewBackup(const std::string& backupsFolder, const std::string& imagePath, ByteView fileBytes, std::int64_t now);
  NewBackup(const NewBackup&) = delete;
  NewBackup& operator=(const NewBackup&) = delete;
  // A backup never finished (the save failed) leaves nothing behind.
  ~NewBackup();

  // Once the save's new file has the image's name: makes the old file
  // private (mode 0600, which also masks every ACL entry's access) or names
  // the copy, then removes the backups beyond the newest `keep`. Returns
  // the backup's path; throws RomError as the constructors do.
  std::string Finish(int keep);

 private:
  void HoldFolder(std::int64_t now);
  bool Link(const ImageFileForSaving& file, const ImageLinker& link);
  void Copy(ByteView fileBytes);
  void RemoveLink();

  Refusal refusal_;
  std::string backupsFolder_;
  std::string imagePath_;
  std::string path_;  // the name it gets when finished
  FileHandle folder_;
  bool linked_ = false;  // the old file has its unfinished name in the folder
  std::unique_ptr<Replacement> copy_;
};

// Writes `fileBytes`, the image file as it is, as the image's backup made
// at `now` (milliseconds since 1970, UTC), with mode 0600 in private
// folders; only once it is complete are the backups beyond the newest
// `keep` removed. Throws RomError ("Cannot back up <image>: <why>"),
// leaving every backup there was. Returns the new backup's path.
std::string MakeBackup(const std::string& backupsFolder, const std::string& imagePath, ByteView fileBytes, int keep,
                       std::int64_t now);

}  // namespace rom
