#include "editor/editorwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <utility>

#include "editor/gridview.h"
#include "picker/tilepicker.h"
#include "rom/entrytable.h"
#include "ui/romfile.h"

namespace editor {

EditorWindow::EditorWindow(const rom::ProgramLayout& layout, const QString& programTitle)
    : layout_(layout), programTitle_(programTitle), document_(layout.tables.front().entries) {
  // The program is known by its main window's title, not by the name of
  // its executable: message boxes carry it.
  QApplication::setApplicationDisplayName(programTitle);
  createFileMenu();
  createEditMenu();
  statusBar()->setSizeGripEnabled(false);
  picker_ = new TilePicker(graphics_, this);
  connect(document_.undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
    setWindowModified(!clean);
    if (!clean) statusBar()->clearMessage();
  });
  showTitle();
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::createFileMenu() {
  fileMenu = menuBar()->addMenu("&File");
  loadRomAction = fileMenu->addAction("&Load Rom", QKeySequence(Qt::CTRL | Qt::Key_O), this, [this] { loadRom(); });
  saveAction = fileMenu->addAction("Sa&ve", QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] { save(); });
  saveRomAction = fileMenu->addAction("&Save Rom", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                                      [this] { saveRomAs(); });
  fileMenu->addSeparator();
  quitAction = fileMenu->addAction("&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { close(); });
  // Saving the all-zero table of an editor that loaded nothing would wipe
  // the chosen image's own.
  saveAction->setEnabled(false);
  saveRomAction->setEnabled(false);
}

void EditorWindow::createEditMenu() {
  editMenu = menuBar()->addMenu("&Edit");
  undoAction = document_.undoStack()->createUndoAction(this, "&Undo");
  undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redoAction = document_.undoStack()->createRedoAction(this, "&Redo");
  redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  editMenu->addAction(undoAction);
  editMenu->addAction(redoAction);
}

GridView* EditorWindow::createGridView(rom::EntryGrid grid, QWidget* parent) {
  auto* view = new GridView(document_, graphics_, grid, parent);
  view->brushSource = [this] { return picker_->brush(); };
  view->pickedUp = [this](const rom::TileEntry& entry) { picker_->pickUp(entry); };
  return view;
}

bool EditorWindow::loadRomFile(const QString& path) {
  if (!maySaveOrDiscard()) return false;
  auto opened = ui::LoadRomFile(this, dialogs, layout_, path, &onDisk_);
  if (!opened) return false;
  rom::EntryTable table = rom::EntryTable::FromLoaded(opened->rom.tables);
  graphics_ = std::move(opened->rom.graphics);
  imagePath_ = opened->path;
  document_.replaceTable(std::move(table));
  saveAction->setEnabled(true);
  saveRomAction->setEnabled(true);
  statusBar()->clearMessage();
  showTitle();
  tableLoaded();
  picker_->showLoadedGraphics();
  return true;
}

bool EditorWindow::save() { return romLoaded() && saveInto(imagePath_); }

bool EditorWindow::saveRomAs() { return romLoaded() && saveInto(QString()); }

bool EditorWindow::saveInto(const QString& path) {
  const QString saved = ui::SaveRomFile(this, dialogs, layout_, document_.table().ToTables(), path, &onDisk_);
  if (saved.isEmpty()) return false;
  imagePath_ = saved;
  document_.markSaved();
  showTitle();
  statusBar()->showMessage(QStringLiteral("Saved %1").arg(imageName()));
  return true;
}

bool EditorWindow::maySaveOrDiscard() {
  if (!document_.isModified()) return true;
  switch (dialogs.AskToSave(this, imageName())) {
    case ui::UnsavedChoice::Save: return save();
    case ui::UnsavedChoice::Discard: return true;
    case ui::UnsavedChoice::Cancel: break;
  }
  return false;
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  if (maySaveOrDiscard())
    event->accept();
  else
    event->ignore();
}

QString EditorWindow::imageName() const { return QFileInfo(imagePath_).fileName(); }

// Before a load the title is the program's alone.
void EditorWindow::showTitle() {
  if (imagePath_.isEmpty()) {
    setWindowTitle(programTitle_);
    return;
  }
  setWindowTitle(QStringLiteral("%1[*] - %2").arg(imageName(), programTitle_));
  setWindowModified(document_.isModified());
}

}  // namespace editor
