// The main window both editors are: the File and Edit menus, the one load
// path and the one save path, the document with its undo history, the tile
// picker it owns, the title with the image's name and the modified marker,
// the question before unsaved edits are lost, and the status line after a
// save. Each program adds its views onto the document and arranges them.
#pragma once

#include <QMainWindow>
#include <QString>

#include "editor/tabledocument.h"
#include "rom/canvas.h"
#include "rom/entrygrid.h"
#include "rom/layout.h"
#include "rom/relocate.h"
#include "ui/romdialogs.h"

class QAction;
class QCloseEvent;
class QMenu;
class TilePicker;

namespace editor {

class GridView;

class EditorWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `layout` names the tables this editor loads and saves; `programTitle`
  // is the window's title before a load and the end of it after.
  EditorWindow(const rom::ProgramLayout& layout, const QString& programTitle);
  ~EditorWindow() override;

  // File > Load Rom.
  void loadRom() { loadRomFile(QString()); }
  // The one load path: loads `path`, or the image the user chooses when it
  // is empty, once unsaved edits are saved or may go. A refused image is
  // reported and changes nothing. Returns whether it loaded.
  bool loadRomFile(const QString& path);
  // File > Save: into the image last loaded or saved, without a dialog.
  bool save();
  // File > Save Rom: into the existing image the user chooses.
  bool saveRomAs();
  // Whether unsaved edits may be lost now: asks Save / Discard / Cancel
  // when there are any; a save that fails or is cancelled keeps them.
  bool maySaveOrDiscard();

  TilePicker* picker() const { return picker_; }
  TableDocument& document() { return document_; }
  const TableDocument& document() const { return document_; }
  const rom::GraphicsSet& graphics() const { return graphics_; }
  bool romLoaded() const { return document_.isLoaded(); }
  // The image last loaded or saved; empty before a load.
  QString imagePath() const { return imagePath_; }

  // The dialogs, the error box and the question; window tests replace them.
  ui::RomDialogs dialogs = ui::DefaultRomDialogs();

  QMenu* fileMenu = nullptr;
  QAction* loadRomAction = nullptr;
  QAction* saveAction = nullptr;
  QAction* saveRomAction = nullptr;
  QAction* quitAction = nullptr;
  QMenu* editMenu = nullptr;
  QAction* undoAction = nullptr;
  QAction* redoAction = nullptr;

 protected:
  // A view onto the document that places the picker's brush and hands it
  // what it picks up.
  GridView* createGridView(rom::EntryGrid grid, QWidget* parent = nullptr);
  // After a load replaced the table and the views redrew it.
  virtual void tableLoaded() {}
  void closeEvent(QCloseEvent* event) override;

 private:
  void createFileMenu();
  void createEditMenu();
  bool saveInto(const QString& path);
  QString imageName() const;
  void showTitle();

  const rom::ProgramLayout& layout_;
  const QString programTitle_;
  rom::GraphicsSet graphics_;  // replaced whole by each load
  TableDocument document_;
  QString imagePath_;
  // The table as it was in the image at the last load or save, so that a
  // save can tell when another editor changed it meanwhile.
  rom::TablesOnDisk onDisk_;
  TilePicker* picker_ = nullptr;  // a tool window owned by this one
};

}  // namespace editor
