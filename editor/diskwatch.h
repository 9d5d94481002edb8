// Watches the image an editor holds on disk and says when it changes there:
// written in place, replaced by a rename (as every save of ours and of
// vanto does), removed, or put back. The file's folder is watched as well,
// because a rename over the file ends the watch on the file itself.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <cstdint>

namespace editor {

class DiskWatch : public QObject {
  Q_OBJECT

 public:
  explicit DiskWatch(QObject* parent = nullptr);

  // Watches `path`; the file as it is now is what the editor holds.
  void watch(const QString& path);
  // The file as it is now is what the editor holds again (a load or a save
  // of it), and a later change is told anew.
  void acknowledge();
  QString path() const { return path_; }
  // Whether the file is no longer as last acknowledged.
  bool changed() const;

 signals:
  // Once per change from what was acknowledged.
  void changedOnDisk();

 private:
  // What tells one state of the file from another without reading it.
  struct Fingerprint {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const Fingerprint&) const = default;
  };
  Fingerprint current() const;
  void check();
  void rewatch();

  QFileSystemWatcher watcher_;
  QString path_;
  Fingerprint known_;
  bool told_ = false;
};

}  // namespace editor
