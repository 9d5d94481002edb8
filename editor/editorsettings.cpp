/*
 * Reads and writes the editors' settings, leaving out writes that would change nothing. Zooms,
 * flags and recent images are stored under the program's own prefix, while the pairs of image and
 * clean image are shared by the programs. Paths are made absolute before they are stored or looked
 * up.
 */
#include "editor/editorsettings.h"

#include <QFileInfo>

#include "ui/zoomview.h"

namespace editor {

namespace {

// Our own names: the settings file is ~/.config/vanto/editors.conf.
const char* const kOrganisation = "vanto";
const char* const kApplication = "editors";

// One image is one entry however it was reached.
QString Absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

const QString kCleanImages = QStringLiteral("cleanImages");
const QString kImageKey = QStringLiteral("image");
const QString kCleanKey = QStringLiteral("clean");

}  // namespace

EditorSettings::EditorSettings(const QString& program)
    : program_(program), settings_(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication)) {}

// For example, a program "tiles" and a name "grid" give "tiles/grid".
QString EditorSettings::key(const QString& name) const { return program_ + u'/' + name; }

int EditorSettings::zoom(const QString& view) const {
  // Clamped on reading as well, since the file may hold any number; a zoom never saved reads as 1.
  return ui::ClampZoom(settings_.value(key(view + QStringLiteral("Zoom")), 1).toInt());
}

void EditorSettings::setZoom(const QString& view, int zoom) {
  if (this->zoom(view) == ui::ClampZoom(zoom)) return;
  settings_.setValue(key(view + QStringLiteral("Zoom")), ui::ClampZoom(zoom));
}

bool EditorSettings::flag(const QString& name, bool fallback) const {
  return settings_.value(key(name), fallback).toBool();
}

// A flag never saved reads as each caller's own default, so it is written
// the first time whatever its value.
void EditorSettings::setFlag(const QString& name, bool value) {
  if (settings_.contains(key(name)) && flag(name, value) == value) return;
  settings_.setValue(key(name), value);
}

QStringList EditorSettings::recentImages() const {
  return settings_.value(key(QStringLiteral("recentImages"))).toStringList().mid(0, kRecentImages);
}

void EditorSettings::addRecentImage(const QString& path) {
  QStringList paths = recentImages();
  paths.removeAll(Absolute(path));
  // Removed first and then put in front, so a known image moves up instead of appearing twice: a,
  // b, c with b added becomes b, a, c. setRecentImages cuts the list at kRecentImages.
  paths.prepend(Absolute(path));
  setRecentImages(paths);
}

void EditorSettings::removeRecentImage(const QString& path) {
  QStringList paths = recentImages();
  paths.removeAll(Absolute(path));
  setRecentImages(paths);
}

void EditorSettings::setRecentImages(const QStringList& paths) {
  if (recentImages() == paths.mid(0, kRecentImages)) return;
  settings_.setValue(key(QStringLiteral("recentImages")), paths.mid(0, kRecentImages));
}

QStringList EditorSettings::cleanImages() const {
  // A flat list, image and clean image in turn, so pair i sits at 2 * i and 2 * i + 1.
  QStringList pairs;
  const int count = settings_.beginReadArray(kCleanImages);
  for (int i = 0; i < count; ++i) {
    settings_.setArrayIndex(i);
    pairs << settings_.value(kImageKey).toString() << settings_.value(kCleanKey).toString();
  }
  settings_.endArray();
  return pairs;
}

QString EditorSettings::cleanImageFor(const QString& image) const {
  const QStringList pairs = cleanImages();
  for (int i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == Absolute(image)) return pairs[i + 1];
  }
  return {};
}

void EditorSettings::setCleanImageFor(const QString& image, const QString& clean) {
  const QStringList old = cleanImages();
  // The new pair comes first and replaces any older one of the same image. The others follow in
  // their order until kCleanImagesKept pairs are reached, so the oldest drop out.
  QStringList pairs{Absolute(image), Absolute(clean)};
  for (int i = 0; i + 1 < old.size() && pairs.size() < 2 * kCleanImagesKept; i += 2) {
    if (old[i] != Absolute(image)) pairs << old[i] << old[i + 1];
  }
  if (pairs == old) return;
  // Writing a shorter array would leave the entries past its end in the file.
  settings_.remove(kCleanImages);
  settings_.beginWriteArray(kCleanImages, static_cast<int>(pairs.size() / 2));
  for (int i = 0; i < pairs.size() / 2; ++i) {
    settings_.setArrayIndex(i);
    settings_.setValue(kImageKey, pairs[2 * i]);
    settings_.setValue(kCleanKey, pairs[2 * i + 1]);
  }
  settings_.endArray();
}

}  // namespace editor
