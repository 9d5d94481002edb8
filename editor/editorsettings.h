// What an editor remembers from one run to the next, kept with QSettings in
// one file for both programs, each under its own group: the zoom of each of
// its views, its switches and the images it opened last. A value never
// saved reads as the program's default, so that a fresh start looks and
// behaves as the program always has. Setting a value it already holds
// writes nothing: every write rewrites the file and waits for the disk,
// and a window sets its zoom and its switches as it opens.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

namespace editor {

constexpr int kRecentImages = 8;
// Images whose clean image is remembered, the most recently named first.
constexpr int kCleanImagesKept = 64;

class EditorSettings {
 public:
  explicit EditorSettings(const QString& program);

  // 1 when never set; always within 1..8.
  int zoom(const QString& view) const;
  void setZoom(const QString& view, int zoom);
  bool flag(const QString& name, bool fallback) const;
  void setFlag(const QString& name, bool value);

  // Most recent first, at most kRecentImages.
  QStringList recentImages() const;
  // Puts `path` first, once.
  void addRecentImage(const QString& path);
  void removeRecentImage(const QString& path);

  // The untouched image named for `image`, or an empty string. Kept for
  // both editors alike: it is a fact about the image.
  QString cleanImageFor(const QString& image) const;
  void setCleanImageFor(const QString& image, const QString& clean);

 private:
  QString key(const QString& name) const;
  void setRecentImages(const QStringList& paths);
  // Image and clean image, alternately.
  QStringList cleanImages() const;

  QString program_;
  mutable QSettings settings_;
};

}  // namespace editor
