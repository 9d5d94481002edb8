// File > Set Clean Image..., View > Show Changes, Edit > Revert to Clean and
// File > Export Patch... of a main window: the untouched image named for the
// loaded one (remembered per image), the marks the views draw over changed
// entries, the clean entries put back in the selection or under the
// pointer, and the patch from the clean image to the image as saved. Without a clean image each of them
// says how to name one.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>

#include "editor/cleanimage.h"
#include "editor/editorsettings.h"
#include "rom/layout.h"

class QAction;

namespace editor {

class EditorWindow;

class CleanImageCommands : public QObject {
  Q_OBJECT

 public:
  // Adds the four actions to the window's menus; `program` names the
  // program in the patches it writes.
  CleanImageCommands(EditorWindow& window, CleanImage& clean, EditorSettings& settings,
                     const rom::ProgramLayout& layout, const QString& program);

  QAction* setCleanImageAction = nullptr;
  QAction* showChangesAction = nullptr;
  QAction* revertAction = nullptr;
  QAction* exportPatchAction = nullptr;

  // Names `path`, or the image the user chooses when it is empty, as the
  // clean image of the loaded one. A file this editor cannot load is
  // reported and changes nothing. Returns whether it was set.
  bool setCleanImage(const QString& path = {});
  void setChangesShown(bool shown);
  // Puts back the clean entries of the selection or, without one, the
  // clean entry under the pointer, as one undo step. Returns how many
  // entries changed.
  std::size_t revertToClean();
  // Writes the patch from the clean image to the image as saved (a BPS
  // patch, or IPS when the name ends in .ips), asking to save unsaved edits
  // first. Returns whether it wrote one.
  bool exportPatch();

  // After a load: the clean image remembered for the image, if it still
  // loads; the status bar says when it does not.
  void imageLoaded();
  // After a save under another name: the clean image is remembered for it.
  void imageSaved();

 private:
  void createActions();
  // True, after telling the user how to name one, when no clean image is
  // set; `then` says what the command does once there is one.
  bool lacksCleanImage(const QString& then);
  QString imageName() const;

  EditorWindow& window_;
  CleanImage& clean_;
  EditorSettings& settings_;
  const rom::ProgramLayout& layout_;
  const QString program_;
};

}  // namespace editor
