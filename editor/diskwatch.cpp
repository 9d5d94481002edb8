/*
 * Compares the file at one path with the state last acknowledged. Both signals of the watcher lead
 * to check(), which emits once and then stays quiet until acknowledge() takes a new state.
 */
#include "editor/diskwatch.h"

#include <QFileInfo>

#include <sys/stat.h>

#include "ui/nativepath.h"

namespace editor {

DiskWatch::DiskWatch(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &DiskWatch::check);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &DiskWatch::check);
}

void DiskWatch::watch(const QString& path) {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  path_ = path;
  watcher_.addPath(QFileInfo(path).absolutePath());
  acknowledge();
}

void DiskWatch::acknowledge() {
  known_ = current();
  told_ = false;
  rewatch();
}

bool DiskWatch::changed() const { return !path_.isEmpty() && current() != known_; }

DiskWatch::Fingerprint DiskWatch::current() const {
  struct stat status {};
  // A missing file gives the default fingerprint, so one acknowledged as missing counts as changed
  // when it appears.
  if (path_.isEmpty() || ::stat(ui::NativePath(path_).c_str(), &status) != 0) return {};
  return {true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::int64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// A file replaced by a rename is a new file: the watch follows the name.
void DiskWatch::rewatch() {
  if (path_.isEmpty()) return;
  // The old watch may still belong to a file since replaced, so it is dropped and made again by
  // name.
  if (watcher_.files().contains(path_)) watcher_.removePath(path_);
  if (QFileInfo::exists(path_)) watcher_.addPath(path_);
}

void DiskWatch::check() {
  rewatch();
  if (told_ || !changed()) return;
  // Set before the signal, so that a slot calling acknowledge() leaves it false.
  told_ = true;
  emit changedOnDisk();
}

}  // namespace editor
