/*
 * Connects four menu actions to the clean image, the settings and the window's document. Loading
 * an image enables the actions and brings back the clean image remembered for it; setCleanImage
 * names another and stores it under the loaded image's path. Revert to Clean goes through the
 * document's edit as a list of writes, while the patch is made from the two files on disk, so
 * unsaved edits have to be saved before it. Commands that need a clean image first ask
 * lacksCleanImage, which also does the telling.
 */
#include "editor/cleanimagecommands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QStatusBar>

#include <optional>
#include <utility>
#include <vector>

#include "editor/editorwindow.h"
#include "patch/patchfile.h"
#include "rom/entrytable.h"
#include "rom/load.h"
#include "rom/stamp.h"
#include "ui/nativepath.h"
#include "ui/romfile.h"

namespace editor {

namespace {

const QString kShowChanges = QStringLiteral("showChanges");

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

// The action after `action` in its menu, where a new one goes in front of.
QAction* ActionAfter(QMenu* menu, QAction* action) {
  // Null when `action` is last or not in the menu; insertAction then appends, so the new action
  // still gets a place at the end.
  const QList<QAction*> actions = menu->actions();
  const qsizetype at = actions.indexOf(action);
  return at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
}

}  // namespace

CleanImageCommands::CleanImageCommands(EditorWindow& window, CleanImage& clean, EditorSettings& settings,
                                       const rom::ProgramLayout& layout, const QString& program)
    : QObject(&window), window_(window), clean_(clean), settings_(settings), layout_(layout), program_(program) {
  createActions();
  // setChecked emits toggled but not triggered, so setChangesShown does not run here: the flag
  // just read is not written back, and no message about a missing clean image appears at start.
  // The marks therefore have to be switched by hand on the next line.
  showChangesAction->setChecked(settings_.flag(kShowChanges, false));
  clean_.setMarksShown(showChangesAction->isChecked());
}

void CleanImageCommands::createActions() {
  setCleanImageAction = new QAction(QStringLiteral("Set Clean &Image..."), this);
  connect(setCleanImageAction, &QAction::triggered, this, [this] { setCleanImage(); });
  window_.fileMenu->insertAction(window_.exportAction, setCleanImageAction);
  // Goes in front of the export action too, and so lands between it and the action just inserted
  // there.
  window_.fileMenu->insertSeparator(window_.exportAction);
  exportPatchAction = new QAction(QStringLiteral("Export &Patch..."), this);
  connect(exportPatchAction, &QAction::triggered, this, [this] { exportPatch(); });
  window_.fileMenu->insertAction(ActionAfter(window_.fileMenu, window_.exportAction), exportPatchAction);

  revertAction = new QAction(QStringLiteral("Revert to &Clean"), this);
  revertAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  connect(revertAction, &QAction::triggered, this, [this] { revertToClean(); });
  window_.editMenu->addSeparator();
  window_.editMenu->addAction(revertAction);

  showChangesAction = new QAction(QStringLiteral("Show &Changes"), this);
  showChangesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  showChangesAction->setCheckable(true);
  connect(showChangesAction, &QAction::triggered, this, &CleanImageCommands::setChangesShown);
  window_.viewMenu->insertAction(ActionAfter(window_.viewMenu, window_.gridAction), showChangesAction);

  // Before a load there is nothing to compare.
  for (QAction* action : {setCleanImageAction, exportPatchAction, revertAction, showChangesAction})
    action->setEnabled(false);
}

QString CleanImageCommands::imageName() const { return FileName(window_.imagePath()); }

// Meant as a guard at the head of a command: on true the user has been told already, and the
// caller just returns.
bool CleanImageCommands::lacksCleanImage(const QString& then) {
  if (clean_.isSet()) return false;
  window_.dialogs.Tell(&window_, QStringLiteral("No clean image is named for %1. File > Set Clean Image... names the "
                                                "untouched image it was made from; then %2.")
                                     .arg(imageName(), then));
  return true;
}

bool CleanImageCommands::setCleanImage(const QString& path) {
  // The choice is remembered under the loaded image's path, so there has to be one.
  if (!window_.romLoaded()) return false;
  const QString chosen = path.isEmpty() ? window_.dialogs.ChooseCleanImage(&window_) : path;
  if (chosen.isEmpty()) return false;
  // Filled inside the callback, so a load that throws leaves the present clean image and its
  // setting untouched.
  std::optional<rom::EntryTable> table;
  const bool loaded = ui::RunReporting(&window_, window_.dialogs, QStringLiteral("Cannot load"), chosen, [&] {
    table = rom::EntryTable::FromLoaded(rom::LoadRom(ui::NativePath(chosen), layout_).tables);
  });
  if (!loaded) return false;
  // exportPatch and imageSaved read this path again later, so it must not depend on the working
  // directory.
  const QString absolute = QFileInfo(chosen).absoluteFilePath();
  clean_.set(absolute, std::move(*table));
  settings_.setCleanImageFor(window_.imagePath(), absolute);
  // Counted after the new table is set, as changedEntries compares with the table held at that
  // moment.
  const std::size_t changed = clean_.changedEntries(0, window_.document().table().Size());
  window_.statusBar()->showMessage(
      QStringLiteral("Clean image %1: %2 %3 from it%4")
          .arg(FileName(absolute))
          .arg(changed)
          .arg(changed == 1 ? QStringLiteral("entry differs") : QStringLiteral("entries differ"))
          .arg(clean_.marksShown() ? QString() : QStringLiteral("; View > Show Changes (Ctrl+D) marks them")));
  return true;
}

void CleanImageCommands::setChangesShown(bool shown) {
  // Brings the menu in line when the call does not come from the action itself. It emits no
  // triggered, so it does not lead back here.
  showChangesAction->setChecked(shown);
  settings_.setFlag(kShowChanges, shown);
  // Switched on even without a clean image: marksShown() stays false until one is set, and the
  // marks then appear without another command.
  clean_.setMarksShown(shown);
  if (shown && window_.romLoaded())
    lacksCleanImage(QStringLiteral("View > Show Changes marks every entry that differs from it"));
}

std::size_t CleanImageCommands::revertToClean() {
  // The test for a loaded image comes first, so that without one the command ends silently instead
  // of asking for a clean image.
  if (!window_.romLoaded() ||
      lacksCleanImage(QStringLiteral("Edit > Revert to Clean puts back its entries in the selection or under the "
                                     "pointer")))
    return 0;
  std::vector<std::size_t> positions = window_.selectedEntries();
  // Taken before the entry under the pointer joins the list, because the message further down
  // depends on where the positions came from. With a selection the pointer is ignored.
  const bool selected = !positions.empty();
  if (const std::optional<std::size_t> pointed = window_.entryUnderPointer(); !selected && pointed)
    positions.push_back(*pointed);
  if (positions.empty()) {
    window_.statusBar()->showMessage(QStringLiteral(
        "Revert to Clean puts back the clean entries of the selection, or the one under the pointer: select "
        "cells or point at one, and press Ctrl+R"));
    return 0;
  }
  std::vector<rom::EntryWrite> writes;
  // Entries that match already, or lie past the end of either table, give no write. With positions
  // 4, 5 and 6 selected and a difference at 5 alone, the list holds one write, for 5.
  for (const std::size_t position : positions) {
    if (const std::optional<std::uint16_t> clean = clean_.cleanEntryIfChanged(position))
      writes.push_back({position, *clean});
  }
  // Stops before the document is asked for an edit that would change nothing. Without a selection
  // positions[0] is the entry under the pointer, the one position in the list.
  if (writes.empty()) {
    window_.statusBar()->showMessage(selected ? QStringLiteral("The selection holds its clean entries already")
                                              : QStringLiteral("#%1 holds its clean entry already").arg(positions[0]));
    return 0;
  }
  return window_.document().edit(QStringLiteral("Revert to Clean"), writes);
}

bool CleanImageCommands::exportPatch() {
  if (!window_.romLoaded() ||
      lacksCleanImage(QStringLiteral("File > Export Patch... writes the patch from it to this image")))
    return false;
  // The patch is built from the image's file, which does not hold the unsaved edits yet.
  if (window_.document().isModified()) {
    const QString ask =
        QStringLiteral("The patch is made from %1 as saved. Save the changes to it first?").arg(imageName());
    // Without a Confirm callback the answer counts as no. A refusal or a failed save ends the
    // export before a file name is asked for.
    if (!window_.dialogs.Confirm || !window_.dialogs.Confirm(&window_, ask) || !window_.save()) return false;
  }
  const QFileInfo image(window_.imagePath());
  // Suggests a name beside the image, with its last suffix replaced: game.v2.sfc gives
  // game.v2.bps.
  QString path = window_.dialogs.ChoosePatchFile(
      &window_, image.dir().filePath(image.completeBaseName() + QStringLiteral(".bps")));
  if (path.isEmpty()) return false;
  if (!patch::FormatOfName(ui::NativePath(path))) path += QStringLiteral(".bps");
  patch::MadePatch made;
  // The dialog asked before an existing file is replaced.
  const bool written = ui::RunReporting(&window_, window_.dialogs, QStringLiteral("Cannot write"), path, [&] {
    made = patch::MakePatchFile(ui::NativePath(clean_.path()), ui::NativePath(window_.imagePath()),
                                ui::NativePath(path), true, program_.toStdString());
  });
  if (!written) return false;
  window_.statusBar()->showMessage(QStringLiteral("Exported %1: a %2 patch of %3 bytes from %4 to %5")
                                       .arg(FileName(path), QString::fromLatin1(patch::FormatName(made.format)))
                                       .arg(made.size)
                                       .arg(FileName(clean_.path()), imageName()));
  return true;
}

// Has to run after the window has taken the new image's path, since the remembered clean image is
// looked up by it.
void CleanImageCommands::imageLoaded() {
  for (QAction* action : {setCleanImageAction, exportPatchAction, revertAction, showChangesAction})
    action->setEnabled(true);
  const QString path = settings_.cleanImageFor(window_.imagePath());
  if (path.isEmpty()) {
    // Otherwise the clean image of the image loaded before would be compared with this one.
    clean_.clear();
    return;
  }
  try {
    // The table is read before set() is entered, so a failed load leaves the former clean image in
    // place and the handler has to clear it.
    clean_.set(path, rom::EntryTable::FromLoaded(rom::LoadRom(ui::NativePath(path), layout_).tables));
  } catch (const std::exception& error) {
    // The remembered path stays in the settings, so the next load of this image tries it again.
    clean_.clear();
    window_.statusBar()->showMessage(QStringLiteral("The clean image %1 no longer loads (%2); File > Set Clean "
                                                    "Image... names it again")
                                         .arg(FileName(path), QFile::decodeName(error.what())));
  }
}

void CleanImageCommands::imageSaved() {
  // Under an unchanged name this at most moves the pair to the front of the remembered ones.
  if (clean_.isSet()) settings_.setCleanImageFor(window_.imagePath(), clean_.path());
}

}  // namespace editor
