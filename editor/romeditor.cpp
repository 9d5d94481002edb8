/*
 * Loads an image's tables into the window and saves them back, leaving the dialogs and file work
 * to the ui functions. A load hands its tables to the derived editor through AdoptTables(), and a
 * save collects them through TablesToSave(). Both pass onDisk_, the record of the tables last seen
 * in the image.
 */
#include "editor/romeditor.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "picker/addfrm.h"
#include "ui/romfile.h"

namespace editor {

RomEditorWindow::RomEditorWindow(const rom::ProgramLayout& layout) : layout_(layout) {
  File1 = menuBar()->addMenu("&File");
  LoadRom1 = File1->addAction("&Load Rom");
  SaveRom1 = File1->addAction("&Save Rom");
  // Saving the all-zero tables of an editor that loaded nothing would wipe
  // the chosen image's own.
  SaveRom1->setEnabled(false);
  connect(LoadRom1, &QAction::triggered, this, [this] { LoadRom1Click(); });
  connect(SaveRom1, &QAction::triggered, this, [this] { SaveRom1Click(); });
  form2_ = new TForm2(Graphics, this);
}

RomEditorWindow::~RomEditorWindow() = default;

void RomEditorWindow::LoadRom1Click() { LoadRomFile(QString()); }

bool RomEditorWindow::LoadRomFile(const QString& path) {
  const auto loaded = ui::LoadRomFile(this, Dialogs, layout_, path, &onDisk_);
  if (!loaded) return false;
  // Graphics must be replaced before AdoptTables(), which draws with them. A failed load has
  // returned already, so the earlier state stays whole.
  Graphics = loaded->graphics;
  AdoptTables(loaded->tables);
  RomLoaded = true;
  SaveRom1->setEnabled(true);
  form2_->ShowLoadedGraphics();
  return true;
}

void RomEditorWindow::SaveRom1Click() {
  if (!RomLoaded) return;
  ui::SaveRomFile(this, Dialogs, layout_, TablesToSave(), &onDisk_);
}

}  // namespace editor
