// The main window both editors are: the File, Edit and View menus, the one
// load path and the one save path, the document with its undo history, the
// tile picker it owns, the title with the image's name and the modified
// marker, the question before unsaved edits are lost, the status bar (the
// entry under the pointer, the zoom, what a save did) and what the window
// remembers across runs. Each program adds its views onto the document and
// arranges them.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/cleanimage.h"
#include "editor/editorsettings.h"
#include "editor/recoverykeeper.h"
#include "editor/tabledocument.h"
#include "rom/canvas.h"
#include "rom/entrygrid.h"
#include "rom/layout.h"
#include "rom/recoveryslot.h"
#include "rom/save.h"
#include "ui/romdialogs.h"

class QAction;
class QCloseEvent;
class QLabel;
class QMenu;
class QShowEvent;
class QTimer;
class QToolBar;
namespace picker {
class TilePicker;
}

namespace ui {
class ZoomView;
}

namespace editor {

class BackupsDialog;
class CleanImageCommands;
class DiskChangeBar;
class DiskWatch;
class EmptyState;
class FindUses;
class HelpMenu;
class GridView;
class RegionCommands;
class ToolBox;

class EditorWindow : public QMainWindow {
  Q_OBJECT
  // Adds its commands to the window's menus.
  friend class CleanImageCommands;
  // Adds the Edit menu's commands on regions and reaches the views.
  friend class RegionCommands;

 public:
  // `layout` names the tables this editor loads and saves; `programTitle`
  // is the window's title before a load and the end of it after;
  // `program` names the group its settings are kept under.
  EditorWindow(const rom::ProgramLayout& layout, const QString& programTitle, const QString& program);
  ~EditorWindow() override;

  // File > Load Rom.
  void loadRom() { loadRomFile(QString()); }
  // The one load path: loads `path`, or the image the user chooses when it
  // is empty, once unsaved edits are saved or may go. A refused image is
  // reported and changes nothing. Returns whether it loaded.
  bool loadRomFile(const QString& path);
  // The image named on the command line: loaded before the window's first
  // frame, so that the frame shows it; the picker follows right after that
  // frame instead of holding it up.
  bool loadAtStart(const QString& path);
  // File > Reload (F5): the image as it is on disk now, after asking when
  // there are unsaved edits to lose.
  bool reload();
  // File > Save: into the image last loaded or saved, without a dialog.
  bool save();
  // File > Save Rom: into the existing image the user chooses.
  bool saveRomAs();
  // File > Backups...: the image's backups, to restore one or see them.
  void showBackups();
  // The table `backup` holds (a backup of the image, as the file system
  // spells its path) as unsaved edits, one undo step; a backup that cannot
  // be read is reported and changes nothing. Returns whether it changed
  // the table.
  bool restoreBackup(const std::string& backup);
  // Writes the unsaved edits' recovery file now, if one is due, and waits
  // until it and every removal asked for are done.
  void finishRecoveryFile();
  // The recovery file kept now, or empty.
  std::string recoveryFile();
  // File > Export Image: the window's whole picture or the picker's sheet,
  // at 1x or at its view's zoom, as a PNG file. Returns whether it wrote.
  bool exportImage();
  // Whether unsaved edits may be lost now: asks Save / Discard / Cancel
  // when there are any; a save that fails or is cancelled keeps them.
  bool maySaveOrDiscard();

  // The tile picker, built when first needed: a window that never loads
  // an image never builds it.
  picker::TilePicker* picker();
  TableDocument& document() { return document_; }
  const TableDocument& document() const { return document_; }
  const rom::TilesAndPalettes& graphics() const { return graphics_; }
  bool romLoaded() const { return document_.isLoaded(); }
  // The image last loaded or saved; empty before a load.
  QString imagePath() const { return imagePath_; }
  // The untouched image the table is compared with, and its commands.
  const CleanImage& cleanImage() const { return cleanImage_; }
  CleanImageCommands& cleanImageCommands() { return *cleanCommands_; }
  // Copy, cut, paste and the selection.
  RegionCommands& regionCommands() { return *regionCommands_; }
  // The entry under the pointer in any of the views, or none.
  std::optional<std::size_t> entryUnderPointer() const { return readoutEntry_; }
  // The entries of the selection, row by row; none without one.
  std::vector<std::size_t> selectedEntries() const;
  // Every entry the window edits: the map's, or all 256 blocks'.
  std::vector<std::size_t> shownEntries() const;
  // Scrolls (or steps) to the entry's cell and outlines it for a moment.
  virtual void goToEntry(std::size_t position);
  FindUses& findUses() { return *findUses_; }

  // The main view's zoom, 1..8 (the picker's sheet has its own).
  int viewZoom() const { return viewZoom_; }
  // Zooms the main view, keeping the canvas pixel under `anchor` (a pixel
  // of the viewport of the view the pointer is over) where it can.
  void setViewZoom(int zoom, std::optional<QPoint> anchor = std::nullopt);
  // What the zoom keys do: the picker's sheet while the picker is the
  // active window, the main view otherwise.
  void zoomActiveViewBy(int steps);
  void resetActiveViewZoom();
  bool gridShown() const;
  void setGridShown(bool shown);

  // The dialogs, the error box and the question; window tests replace them.
  ui::RomDialogs dialogs = ui::DefaultRomDialogs();

  // Made when first shown.
  BackupsDialog* backupsDialog = nullptr;

 protected:
  // The Edit and View menus, for each program's own entries.
  QMenu* editMenu = nullptr;
  QMenu* viewMenu = nullptr;

  // A view onto the document that places the picker's brush, hands it what
  // it picks up and tells the status bar what is under the pointer.
  GridView* createGridView(rom::EntryGrid grid, QWidget* parent = nullptr);
  // A view that shows the grid with the others and zooms the main view
  // with Ctrl and the wheel.
  void addView(ui::ZoomView* view);
  // The end of each program's constructor: the zoom and the grid as the
  // last run left them.
  void restoreView();
  // Runs `work` now, or, during a load at start, right after the window's
  // first frame, which then need not wait for it.
  void afterStartFrame(std::function<void()> work);
  // Whether a left click may place the picker's brush now; when it may not,
  // the status bar says why.
  bool brushReady();
  // The menu bar's height and the bar that tells of changes on disk while
  // it shows: what a window of fixed size adds above its views.
  int heightAboveViews() const;
  // Shows the views at `zoom` and arranges the window around them.
  virtual void applyViewZoom(int zoom, std::optional<QPoint> anchor) = 0;
  // Where the status bar says the entry at `position` is shown.
  virtual QString placeOf(std::size_t position) const = 0;
  // The whole table as the window shows it, at 1x, and its name.
  virtual QString pictureName() const = 0;
  virtual rom::PixelCanvas renderPicture() const = 0;
  // The entry under the pointer, or none.
  void showReadout(std::optional<std::size_t> position);
  // After a load replaced the table and the views redrew it.
  virtual void tableLoaded() {}
  EditorSettings& settings() { return settings_; }
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // An action of the program's own that needs an image: disabled until the
  // first load, with the others.
  void addImageAction(QAction* action);

 private:
  void createFileMenu();
  void createEditMenu();
  // X and Y: the brush mirrored as a whole.
  void flipBrush(Qt::Orientation orientation);
  void createViewMenu();
  void createStatusBar();
  // The Tools menu and tool bar, and the commands on regions.
  void createTools();
  void createPicker();
  // The actions that need an image, enabled together by the first load.
  void enableImageActions(bool enabled);
  void createEmptyState();
  void createDiskWatch();
  void createDiskChangeBar();
  void tellDiskChange();
  bool loadImage(const QString& path);
  // After a load: a visible picker shows the new graphics, a hidden one
  // appears unless the user hid it.
  void showPickerAfterLoad();
  void refreshRecentMenu();
  void openRecent(const QString& path);
  bool saveInto(const QString& path);
  QString imageName() const;
  void showTitle();
  void refreshReadout(const std::vector<std::size_t>& changed);
  void scheduleRecoveryFile();
  void keepRecoveryFile();
  void removeRecoveryFile();
  void showRecoveryProblem(const QString& why);
  // After a load: asks about each recovery file an earlier run of this
  // editor left for the image, newest first, until one is recovered.
  void offerRecovery();
  // Asks about one; returns whether its edits were recovered.
  bool offerRecovery(rom::LeftRecovery& left);
  ui::RecoveryChoice AskToRecover(std::size_t changes, std::int64_t writtenAt, bool changedOnDisk);
  // The status bar's words for the entry at `position`, with its clean
  // entry where it is marked as changed.
  QString readoutOf(std::size_t position) const;

  // The window's menus, actions and labels, each named as here for the
  // tests' driver (tests/ui/windowtest.h).
  QMenu* fileMenu = nullptr;
  QAction* loadRomAction = nullptr;
  QAction* reloadAction = nullptr;
  QMenu* recentMenu = nullptr;
  QAction* saveAction = nullptr;
  QAction* saveRomAction = nullptr;
  QAction* backupsAction = nullptr;
  QAction* fixChecksumAction = nullptr;
  QAction* exportAction = nullptr;
  QAction* quitAction = nullptr;
  QAction* undoAction = nullptr;
  QAction* redoAction = nullptr;
  // X and Y: the brush mirrored as a whole.
  QAction* flipBrushXAction = nullptr;
  QAction* flipBrushYAction = nullptr;
  QAction* zoomInAction = nullptr;
  QAction* zoomOutAction = nullptr;
  QAction* actualSizeAction = nullptr;
  QAction* gridAction = nullptr;
  QAction* pickerAction = nullptr;
  QLabel* readoutLabel = nullptr;
  QLabel* zoomLabel = nullptr;
  // Over the views from the first frame until the first load; never made
  // when an image is loaded before the first frame.
  EmptyState* emptyState = nullptr;
  // Above the views while the image on disk is not what was loaded; made
  // at the first change.
  DiskChangeBar* diskChangeBar = nullptr;

  const rom::ProgramLayout& layout_;
  const QString programTitle_;
  const std::string program_;
  EditorSettings settings_;
  rom::TilesAndPalettes graphics_;  // replaced whole by each load
  TableDocument document_;
  CleanImage cleanImage_;
  CleanImageCommands* cleanCommands_ = nullptr;
  FindUses* findUses_ = nullptr;
  HelpMenu* helpMenu_ = nullptr;
  // The short sentence of the last save while the status bar shows it.
  QString saveSentence_;
  QString imagePath_;
  // What the window keeps from save to save: the table as it was in the
  // image at the last load or save, so that a save can tell when another
  // editor changed it meanwhile, and the images backed up in this run.
  rom::SaveContext saving_;
  picker::TilePicker* picker_ = nullptr;  // a tool window owned by this one
  DiskWatch* diskWatch_ = nullptr;
  QToolBar* diskChangeToolBar_ = nullptr;
  bool firstFrameDrawn_ = false;
  // While a load at start runs: what it leaves for after the first frame.
  bool startingUp_ = false;
  std::vector<std::function<void()>> afterFirstFrame_;
  // Hidden with the View menu: a later load leaves it hidden.
  bool pickerHiddenByUser_ = false;
  int viewZoom_ = 1;
  std::vector<QAction*> imageActions_;
  std::vector<ui::ZoomView*> views_;
  std::vector<GridView*> gridViews_;
  std::optional<std::size_t> readoutEntry_;
  // The unsaved edits' recovery file, written about a second after an edit.
  QTimer* recoveryTimer_ = nullptr;
  QString recoveryProblem_;  // the last reason shown why it could not be kept
  RecoveryKeeper recovery_;
  ToolBox* toolBox_ = nullptr;
  RegionCommands* regionCommands_ = nullptr;
};

}  // namespace editor
