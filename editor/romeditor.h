// The part of a main window that both editors share: the tile picker it
// owns, File > "&Load Rom" and "&Save Rom", and loading and saving its
// tables through the data layer with all-or-nothing semantics.
#pragma once

#include <QMainWindow>
#include <vector>

#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/relocate.h"
#include "ui/romdialogs.h"

class QAction;
class QMenu;
class TForm2;

namespace editor {

class RomEditorWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `layout` names the tables this editor loads and saves.
  explicit RomEditorWindow(const rom::ProgramLayout& layout);
  ~RomEditorWindow() override;

  // File > Load Rom: asks for an image and loads it.
  void LoadRom1Click();
  // Loads an image as if it had been chosen in the open dialog. A refused
  // image is reported and changes nothing. Returns whether it loaded.
  bool LoadRomFile(const QString& path);
  // File > Save Rom: relocates the tables into the chosen existing image.
  // A failure is reported and leaves the file as it was.
  void SaveRom1Click();

  TForm2* Form2() const { return form2_; }

  // The dialogs and the error box; window tests replace them.
  ui::RomDialogs Dialogs = ui::DefaultRomDialogs();
  // Set by the first complete load; nothing is edited or saved before.
  bool RomLoaded = false;
  // Replaced whole by each load; the picker draws from it too.
  rom::GraphicsSet Graphics;

  QMenu* File1 = nullptr;
  QAction* LoadRom1 = nullptr;
  QAction* SaveRom1 = nullptr;

 protected:
  // Takes the tables of a load that succeeded (in layout order) and draws
  // them; Graphics already holds the new image's graphics.
  virtual void AdoptTables(const std::vector<rom::LoadedTable>& tables) = 0;
  // The tables a save writes, in layout order.
  virtual std::vector<rom::Bytes> TablesToSave() const = 0;

 private:
  const rom::ProgramLayout& layout_;
  TForm2* form2_ = nullptr;  // a tool window owned by this one
  // This editor's tables as they were in the image at its last load or
  // save, so that a save can tell when another editor changed them.
  rom::TablesOnDisk onDisk_;
};

}  // namespace editor
