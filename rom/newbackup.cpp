#include "rom/newbackup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rom/paths.h"
#include "rom/userfolders.h"

namespace rom {

namespace {

// The old file's name in the image's folder of backups from its link to
// the save's rename; hidden, and not named as a backup, so that listing and
// rotation never count it.
constexpr const char* kUnfinished = ".unfinished";

}  // namespace

int LinkImageFile(int fd, const std::string& target, int folder, const std::string& name) {
  const int error = LinkOpenFile(fd, folder, name);
  if (error != ENOENT) return error;
  return ::linkat(AT_FDCWD, target.c_str(), folder, name.c_str(), 0) == 0 ? 0 : errno;
}

NewBackup::NewBackup(const BackupPlan& plan, const ImageFileForSaving& file, std::int64_t now)
    : refusal_("Cannot back up", file.Target()), backupsFolder_(plan.folder), imagePath_(file.Target()) {
  HoldFolder(now);
  if (!Link(file, plan.link)) Copy(file.OldFileBytes());
}

NewBackup::NewBackup(const std::string& backupsFolder, const std::string& imagePath, ByteView fileBytes,
                     std::int64_t now)
    : refusal_("Cannot back up", imagePath), backupsFolder_(backupsFolder), imagePath_(imagePath) {
  HoldFolder(now);
  Copy(fileBytes);
}

NewBackup::~NewBackup() {
  if (linked_) RemoveLink();
}

// Two programs saving one image may back it up at one moment (the second
// reads the first's new file as soon as it has the image's name): the
// folder's lock keeps their names and unfinished links apart. The second
// makes none then, and its next save tries again.
void NewBackup::HoldFolder(std::int64_t now) {
  if (backupsFolder_.empty()) refusal_.RefuseBecause("no folder for backups is known: HOME is not set");
  const std::string folder = BackupFolderOf(backupsFolder_, imagePath_);
  MakePrivateFolders(folder, refusal_);
  folder_ = FileHandle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_.IsOpen()) refusal_.RefuseBecauseOf(errno);
  // A file system without locks: backups go on as they always could.
  if (::flock(folder_.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    refusal_.RefuseBecause("another program is making a backup of it at this moment");
  }
  // Left by a program that ended between its link and its save's rename.
  ::unlinkat(folder_.Get(), kUnfinished, 0);
  path_ = FreeBackupPath(folder, imagePath_, now);
}

bool NewBackup::Link(const ImageFileForSaving& file, const ImageLinker& link) {
  const struct stat& old = file.Status();
  if (file.Names() != 1 || old.st_uid != ::geteuid()) return false;
  // Any refusal (another file system, protected or unsupported links, too
  // many links) leaves the copy.
  if ((link ? link : LinkImageFile)(file.Descriptor(), file.Target(), folder_.Get(), kUnfinished) != 0) return false;
  linked_ = true;
  // The very file the save read, and no other name for it came meanwhile.
  struct stat linked {};
  if (::fstatat(folder_.Get(), kUnfinished, &linked, AT_SYMLINK_NOFOLLOW) != 0 || linked.st_dev != old.st_dev ||
      linked.st_ino != old.st_ino || linked.st_nlink != 2) {
    RemoveLink();
    return false;
  }
  return true;
}

void NewBackup::Copy(ByteView fileBytes) {
  copy_ = std::make_unique<Replacement>(path_, refusal_, "backups are written there");
  copy_->Write(fileBytes);
  copy_->CheckWritten(fileBytes);
}

void NewBackup::RemoveLink() {
  ::unlinkat(folder_.Get(), kUnfinished, 0);
  linked_ = false;
}

std::string NewBackup::Finish(int keep) {
  if (linked_) {
    // The old file is the backup's alone now. Its name reaches the disk
    // with the file system's next commit, as a copy's does.
    if (::fchmodat(folder_.Get(), kUnfinished, 0600, 0) != 0) refusal_.RefuseBecauseOf(errno);
    if (::renameat2(folder_.Get(), kUnfinished, folder_.Get(), NameOf(path_).c_str(), RENAME_NOREPLACE) != 0) {
      refusal_.RefuseBecauseOf(errno);
    }
    linked_ = false;
  } else {
    copy_->PutInPlaceOfNothing(Replacement::NameSync::WithNextCommit);
  }
  RemoveOldBackups(backupsFolder_, imagePath_, keep, path_);
  return path_;
}

std::string MakeBackup(const std::string& backupsFolder, const std::string& imagePath, ByteView fileBytes, int keep,
                       std::int64_t now) {
  NewBackup backup(backupsFolder, imagePath, fileBytes, now);
  return backup.Finish(keep);
}

}  // namespace rom
