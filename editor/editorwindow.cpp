#include "editor/editorwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "editor/backupsdialog.h"
#include "editor/cleanimagecommands.h"
#include "editor/diskchangebar.h"
#include "editor/diskwatch.h"
#include "editor/emptystate.h"
#include "editor/finduses.h"
#include "editor/gridview.h"
#include "editor/helpmenu.h"
#include "editor/regioncommands.h"
#include "editor/statustext.h"
#include "editor/toolbox.h"
#include "picker/tilepicker.h"
#include "picker/tilesheetview.h"
#include "rom/backups.h"
#include "rom/cellrect.h"
#include "rom/cellsearch.h"
#include "rom/entrytable.h"
#include "rom/entrytext.h"
#include "rom/render.h"
#include "rom/userfolders.h"
#include "ui/imageexport.h"
#include "ui/named.h"
#include "ui/nativepath.h"
#include "ui/romfile.h"
#include "ui/savingsettings.h"
#include "ui/zoomview.h"

namespace editor {

namespace {

const QString kViewZoom = QStringLiteral("view");
const QString kPickerZoom = QStringLiteral("picker");
const QString kGrid = QStringLiteral("grid");
// After an edit, its recovery file is written within this time (and its
// own writing), however many edits follow.
constexpr int kRecoveryDelay = 1000;

QString ZoomText(int zoom) { return QStringLiteral("%1x").arg(zoom); }

QString ChangesText(std::size_t changes) {
  return changes == 1 ? QStringLiteral("1 unsaved change") : QStringLiteral("%1 unsaved changes").arg(changes);
}

}  // namespace

EditorWindow::EditorWindow(const rom::ProgramLayout& layout, const QString& programTitle, const QString& program)
    : dialogs(ui::DefaultRomDialogs(programTitle)),
      layout_(layout),
      programTitle_(programTitle),
      program_(program.toStdString()),
      settings_(program),
      document_(layout.tables.front().entries),
      cleanImage_(document_),
      recovery_([this](const std::string& why) {
        // Told on the keeper's thread; shown on the window's.
        QMetaObject::invokeMethod(
            this, [this, why] { showRecoveryProblem(QFile::decodeName(why.c_str())); }, Qt::QueuedConnection);
      }) {
  // The message boxes carry the main window's title, not the name of the
  // executable. It is not the application's display name, which the
  // platform would add to every window's title: the picker's is its own.
  createFileMenu();
  createDiskWatch();
  createEditMenu();
  createViewMenu();
  createStatusBar();
  createTools();
  enableImageActions(false);
  cleanCommands_ = new CleanImageCommands(*this, cleanImage_, settings_, layout_, program);
  helpMenu_ = new HelpMenu(*this, programTitle, [this] { return std::vector<const QWidget*>{this, picker()}; });
  connect(&cleanImage_, &CleanImage::marksChanged, this, [this] { refreshReadout({}); });
  connect(document_.undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
    setWindowModified(!clean);
    if (!clean) statusBar()->clearMessage();
    if (clean) removeRecoveryFile();
  });
  recoveryTimer_ = new QTimer(this);
  recoveryTimer_->setSingleShot(true);
  recoveryTimer_->setInterval(kRecoveryDelay);
  connect(recoveryTimer_, &QTimer::timeout, this, &EditorWindow::keepRecoveryFile);
  connect(document_.undoStack(), &QUndoStack::indexChanged, this, &EditorWindow::scheduleRecoveryFile);
  connect(&document_, &TableDocument::entriesChanged, this, &EditorWindow::refreshReadout);
  connect(&document_, &TableDocument::tableReplaced, this, [this] { refreshReadout({}); });
  showTitle();
  // The file dialogs start where the last image was.
  const QStringList recent = settings_.recentImages();
  if (!recent.isEmpty() && dialogs.RememberImage) dialogs.RememberImage(recent.front());
}

// The undo history says it is clean as it is destroyed, after the
// recovery keeper that would hear of it.
EditorWindow::~EditorWindow() { disconnect(document_.undoStack(), nullptr, this, nullptr); }

void EditorWindow::createFileMenu() {
  fileMenu = ui::Named(menuBar()->addMenu("&File"), "fileMenu");
  loadRomAction =
      ui::Named(fileMenu->addAction("&Load Rom", QKeySequence(Qt::CTRL | Qt::Key_O), this, [this] { loadRom(); }),
                "loadRomAction");
  reloadAction =
      ui::Named(fileMenu->addAction("Re&load", QKeySequence(Qt::Key_F5), this, [this] { reload(); }), "reloadAction");
  recentMenu = ui::Named(fileMenu->addMenu("Open &Recent"), "recentMenu");
  connect(recentMenu, &QMenu::aboutToShow, this, &EditorWindow::refreshRecentMenu);
  saveAction = ui::Named(fileMenu->addAction("Sa&ve", QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] { save(); }),
                         "saveAction");
  saveRomAction = ui::Named(
      fileMenu->addAction("&Save Rom", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, [this] { saveRomAs(); }),
      "saveRomAction");
  fileMenu->addSeparator();
  backupsAction = ui::Named(fileMenu->addAction("&Backups...", this, [this] { showBackups(); }), "backupsAction");
  fixChecksumAction = ui::Named(fileMenu->addAction("Update &Checksum on Save"), "fixChecksumAction");
  fixChecksumAction->setCheckable(true);
  fixChecksumAction->setChecked(ui::ReadSavingSettings().fixChecksum);
  fixChecksumAction->setToolTip(
      QStringLiteral("Every save sets the checksum in the image's cartridge header to match its contents"));
  connect(fixChecksumAction, &QAction::toggled, this, [](bool fix) {
    ui::SavingSettings settings = ui::ReadSavingSettings();
    settings.fixChecksum = fix;
    ui::WriteSavingSettings(settings);
  });
  fileMenu->addSeparator();
  exportAction = ui::Named(fileMenu->addAction("&Export Image...", this, [this] { exportImage(); }), "exportAction");
  fileMenu->addSeparator();
  quitAction = ui::Named(fileMenu->addAction("&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { close(); }),
                         "quitAction");
  // Saving the all-zero table of an editor that loaded nothing would wipe
  // the chosen image's own.
  imageActions_.insert(imageActions_.end(), {reloadAction, saveAction, saveRomAction, backupsAction, exportAction});
  refreshRecentMenu();
}

void EditorWindow::createEditMenu() {
  editMenu = ui::Named(menuBar()->addMenu("&Edit"), "editMenu");
  undoAction = ui::Named(document_.undoStack()->createUndoAction(this, "&Undo"), "undoAction");
  undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redoAction = ui::Named(document_.undoStack()->createRedoAction(this, "&Redo"), "redoAction");
  redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  editMenu->addAction(undoAction);
  editMenu->addAction(redoAction);
  editMenu->addSeparator();
  flipBrushXAction = ui::Named(editMenu->addAction("Flip Brush &Horizontally", QKeySequence(Qt::Key_X), this,
                                                   [this] { flipBrush(Qt::Horizontal); }),
                               "flipBrushXAction");
  flipBrushYAction = ui::Named(
      editMenu->addAction("Flip Brush &Vertically", QKeySequence(Qt::Key_Y), this, [this] { flipBrush(Qt::Vertical); }),
      "flipBrushYAction");
  imageActions_.insert(imageActions_.end(), {flipBrushXAction, flipBrushYAction});
  editMenu->addSeparator();
  findUses_ = new FindUses(*this, *editMenu);
  imageActions_.insert(imageActions_.end(), {findUses_->findUsesAction, findUses_->nextUseAction,
                                             findUses_->previousUseAction, findUses_->clearUsesAction});
}

// A pasted stamp is the brush until the picker's is again.
void EditorWindow::flipBrush(Qt::Orientation orientation) {
  if (regionCommands_->stampPasted())
    regionCommands_->flipPastedStamp(orientation);
  else
    picker()->flipBrush(orientation);
}

void EditorWindow::createViewMenu() {
  viewMenu = ui::Named(menuBar()->addMenu("&View"), "viewMenu");
  zoomInAction = ui::Named(viewMenu->addAction("Zoom &In", this, [this] { zoomActiveViewBy(1); }), "zoomInAction");
  zoomInAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
  const QString onTheSheet = QStringLiteral(": the view, or the tile sheet while the Tiles window is active");
  zoomInAction->setStatusTip(QStringLiteral("Zooms in") + onTheSheet);
  zoomOutAction = ui::Named(
      viewMenu->addAction("Zoom &Out", QKeySequence(Qt::CTRL | Qt::Key_Minus), this, [this] { zoomActiveViewBy(-1); }),
      "zoomOutAction");
  actualSizeAction = ui::Named(
      viewMenu->addAction("&Actual Size", QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { resetActiveViewZoom(); }),
      "actualSizeAction");
  zoomOutAction->setStatusTip(QStringLiteral("Zooms out") + onTheSheet);
  actualSizeAction->setStatusTip(QStringLiteral("Back to 1x") + onTheSheet);
  viewMenu->addSeparator();
  gridAction = ui::Named(viewMenu->addAction("Show &Grid", QKeySequence(Qt::CTRL | Qt::Key_G), this,
                                             [this](bool shown) { setGridShown(shown); }),
                         "gridAction");
  gridAction->setCheckable(true);
  pickerAction = ui::Named(viewMenu->addAction("Tile &Picker"), "pickerAction");
  pickerAction->setCheckable(true);
  // The picker appears with the first load; before, it would show nothing.
  imageActions_.push_back(pickerAction);
  connect(pickerAction, &QAction::triggered, this, [this](bool shown) {
    pickerHiddenByUser_ = !shown;
    picker()->setVisible(shown);
  });
}

// The readout of the entry under the pointer on the left, the zoom on the
// right; a save's sentence takes the readout's place until the pointer
// reaches an entry or the next edit.
void EditorWindow::createStatusBar() {
  statusBar()->setSizeGripEnabled(false);
  readoutLabel = ui::Named(new QLabel, "readoutLabel");
  readoutLabel->setToolTip(QStringLiteral(
      "Under the pointer: where, #entry number, tile, palette, flags (X and Y mirrored, P priority), raw value"));
  // In a narrow window the readout gives way to the labels at the right
  // (a search's count), which are short and shown whole.
  readoutLabel->setMinimumWidth(1);
  statusBar()->addWidget(readoutLabel, 1);
  zoomLabel = ui::Named(new QLabel(ZoomText(viewZoom_)), "zoomLabel");
  zoomLabel->setToolTip(QStringLiteral("Zoom"));
  statusBar()->addPermanentWidget(zoomLabel);
  // The save's sentence carries the whole report as its tooltip, for as
  // long as it shows.
  connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
    if (message.isEmpty() || message != saveSentence_) statusBar()->setToolTip(QString());
  });
}

void EditorWindow::createTools() {
  toolBox_ = new ToolBox(*this);
  connect(toolBox_, &ToolBox::toolChosen, this, [this](Tool* tool) {
    for (GridView* view : gridViews_) view->setTool(tool);
  });
  regionCommands_ = new RegionCommands(*this, *toolBox_);
}

picker::TilePicker* EditorWindow::picker() {
  if (!picker_) createPicker();
  return picker_;
}

// The picker takes the sheet's zoom from the last run and the grid from
// the View menu.
void EditorWindow::createPicker() {
  picker_ = new picker::TilePicker(graphics_, this);
  picker_->setSheetZoom(settings_.zoom(kPickerZoom));
  picker_->sheetView->setGridShown(gridShown());
  connect(picker_, &picker::TilePicker::sheetZoomChanged, this,
          [this](int zoom) { settings_.setZoom(kPickerZoom, zoom); });
  connect(picker_, &picker::TilePicker::visibilityChanged, pickerAction, &QAction::setChecked);
  // Closed from its title bar or with Alt+F4: hidden as the View menu hides
  // it, so that a later load leaves it hidden.
  connect(picker_, &picker::TilePicker::closed, this, [this] { pickerHiddenByUser_ = true; });
  // The outline shows what a click would change, so it follows the choice.
  const auto refreshOutlines = [this] {
    for (GridView* view : gridViews_) view->refreshOutline();
  };
  connect(picker_->paint2x2Box, &QCheckBox::toggled, this, refreshOutlines);
  connect(picker_, &picker::TilePicker::brushChanged, this, refreshOutlines);
  // Counted when asked: all 8192 entries of the map take microseconds.
  picker_->usesOfTile = [this](int tile) {
    return romLoaded() ? rom::EntriesUsingTile(document_.table(), shownEntries(), tile).size() : 0;
  };
  // A tile chosen in the picker is the brush again.
  connect(picker_->sheetView, &picker::TileSheetView::pressedAt, regionCommands_, &RegionCommands::dropPastedStamp);
}

void EditorWindow::addImageAction(QAction* action) {
  action->setEnabled(romLoaded());
  imageActions_.push_back(action);
}

void EditorWindow::enableImageActions(bool enabled) {
  for (QAction* action : imageActions_) action->setEnabled(enabled);
}

GridView* EditorWindow::createGridView(rom::EntryGrid grid, QWidget* parent) {
  auto* view = new GridView(document_, graphics_, grid, parent);
  view->setCleanImage(&cleanImage_);
  view->brushSource = [this] { return regionCommands_->brush(); };
  view->mayPlace = [this] { return brushReady(); };
  view->setTool(toolBox_->current());
  view->pickedUp = [this](const rom::TileEntry& entry) {
    picker()->pickUp(entry);
    regionCommands_->dropPastedStamp();
  };
  regionCommands_->watch(view);
  connect(findUses_, &FindUses::marksChanged, view, &GridView::setMarkedEntries);
  connect(view, &GridView::hoveredEntryChanged, this, &EditorWindow::showReadout);
  gridViews_.push_back(view);
  addView(view);
  return view;
}

void EditorWindow::addView(ui::ZoomView* view) {
  views_.push_back(view);
  connect(view, &ui::ZoomView::zoomNotches, this,
          [this](int notches, QPoint anchor) { setViewZoom(viewZoom_ + notches, anchor); });
}

// A fresh window shows its views from their top-left corner.
void EditorWindow::restoreView() {
  setViewZoom(settings_.zoom(kViewZoom), QPoint(0, 0));
  setGridShown(settings_.flag(kGrid, false));
}

// Over the whole central widget, following its size, until a load. Made
// for the first frame of a window that has nothing loaded by then: a
// window started on an image never makes it.
void EditorWindow::createEmptyState() {
  emptyState = new EmptyState(centralWidget());
  emptyState->setGeometry(centralWidget()->rect());
  emptyState->setRecentImages(settings_.recentImages());
  emptyState->raise();
  emptyState->show();
  centralWidget()->installEventFilter(this);
  connect(emptyState, &EmptyState::loadRequested, this, [this] { loadRom(); });
  connect(emptyState, &EmptyState::recentChosen, this, &EditorWindow::openRecent);
}

// A pasted stamp needs nothing of the picker.
bool EditorWindow::brushReady() {
  if (regionCommands_->stampPasted()) return true;
  const QString problem = picker()->paletteProblem();
  if (problem.isEmpty()) return true;
  statusBar()->showMessage(problem + QStringLiteral("; nothing was placed"));
  return false;
}

void EditorWindow::setViewZoom(int zoom, std::optional<QPoint> anchor) {
  viewZoom_ = ui::ClampZoom(zoom);
  applyViewZoom(viewZoom_, anchor);
  settings_.setZoom(kViewZoom, viewZoom_);
  zoomLabel->setText(ZoomText(viewZoom_));
}

void EditorWindow::zoomActiveViewBy(int steps) {
  if (picker_ && QApplication::activeWindow() == picker_)
    picker_->setSheetZoom(picker_->sheetZoom() + steps);
  else
    setViewZoom(viewZoom_ + steps);
}

void EditorWindow::resetActiveViewZoom() {
  if (picker_ && QApplication::activeWindow() == picker_)
    picker_->setSheetZoom(ui::kMinZoom);
  else
    setViewZoom(ui::kMinZoom);
}

bool EditorWindow::gridShown() const { return gridAction->isChecked(); }

void EditorWindow::setGridShown(bool shown) {
  gridAction->setChecked(shown);
  for (ui::ZoomView* view : views_) view->setGridShown(shown);
  if (picker_) picker_->sheetView->setGridShown(shown);
  settings_.setFlag(kGrid, shown);
}

std::vector<std::size_t> EditorWindow::selectedEntries() const {
  std::vector<std::size_t> entries;
  for (const GridView* view : gridViews_) {
    if (!view->selection()) continue;
    for (const rom::GridCell cell : rom::CellsOf(*view->selection())) entries.push_back(view->grid().PositionOf(cell));
  }
  return entries;
}

std::vector<std::size_t> EditorWindow::shownEntries() const {
  std::vector<std::size_t> entries;
  if (gridViews_.empty()) return entries;
  for (const rom::EntryGrid& window : gridViews_.front()->tableWindows())
    for (const rom::GridCell cell : rom::CellsOf(rom::CellRect::Of(window))) entries.push_back(window.PositionOf(cell));
  return entries;
}

void EditorWindow::goToEntry(std::size_t position) {
  for (GridView* view : gridViews_) {
    if (view->grid().CellOf(position)) {
      view->showEntry(position);
      return;
    }
  }
}

void EditorWindow::showReadout(std::optional<std::size_t> position) {
  readoutEntry_ = position;
  if (!position) {
    readoutLabel->clear();
    return;
  }
  statusBar()->clearMessage();
  readoutLabel->setText(readoutOf(*position));
}

QString EditorWindow::readoutOf(std::size_t position) const {
  const QString entry = DescribeEntry(placeOf(position), position, document_.table().At(position));
  const std::optional<std::uint16_t> clean = cleanImage_.cleanEntryIfChanged(position);
  if (!cleanImage_.marksShown() || !clean) return entry;
  return entry + QStringLiteral("  (clean: %1)").arg(QString::fromStdString(rom::EntryText(*clean)));
}

// An edit or an undo under the pointer changes what the readout says.
void EditorWindow::refreshReadout(const std::vector<std::size_t>& changed) {
  if (!readoutEntry_) return;
  if (changed.empty() || std::find(changed.begin(), changed.end(), *readoutEntry_) != changed.end())
    readoutLabel->setText(readoutOf(*readoutEntry_));
}

void EditorWindow::refreshRecentMenu() {
  recentMenu->clear();
  const QStringList paths = settings_.recentImages();
  for (int i = 0; i < paths.size(); ++i) {
    QString shown = QDir::toNativeSeparators(paths[i]);
    shown.replace(u'&', QStringLiteral("&&"));
    recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), this,
                          [this, path = paths[i]] { openRecent(path); });
  }
  recentMenu->menuAction()->setEnabled(!paths.isEmpty());
  if (emptyState) emptyState->setRecentImages(paths);
}

// An image that is gone leaves the list once its load failed.
void EditorWindow::openRecent(const QString& path) {
  if (loadRomFile(path) || QFileInfo::exists(path)) return;
  settings_.removeRecentImage(path);
  refreshRecentMenu();
}

bool EditorWindow::loadRomFile(const QString& path) { return maySaveOrDiscard() && loadImage(path); }

bool EditorWindow::reload() {
  if (!romLoaded()) return false;
  if (document_.isModified() &&
      !(dialogs.Confirm &&
        dialogs.Confirm(this, QStringLiteral("Reload %1 from disk and lose the unsaved edits?").arg(imageName()))))
    return false;
  return loadImage(imagePath_);
}

void EditorWindow::createDiskWatch() {
  diskWatch_ = new DiskWatch(this);
  connect(diskWatch_, &DiskWatch::changedOnDisk, this, &EditorWindow::tellDiskChange);
}

// The bar hangs in a tool bar of its own above the views; the window keeps
// its size where it can and the views give up the room. Made at the first
// change on disk: most windows never need it.
void EditorWindow::createDiskChangeBar() {
  diskChangeBar = ui::Named(new DiskChangeBar, "diskChangeBar");
  // On a line of its own below the tool bar.
  addToolBarBreak();
  diskChangeToolBar_ = addToolBar(QStringLiteral("Changed on Disk"));
  diskChangeToolBar_->setObjectName(QStringLiteral("diskChangeToolBar"));
  diskChangeToolBar_->setMovable(false);
  diskChangeToolBar_->setFloatable(false);
  diskChangeToolBar_->toggleViewAction()->setVisible(false);
  diskChangeToolBar_->addWidget(diskChangeBar);
  connect(diskChangeBar, &DiskChangeBar::reloadRequested, this, [this] { reload(); });
  connect(diskChangeBar, &DiskChangeBar::dismissed, this, [this] {
    diskChangeToolBar_->hide();
    applyViewZoom(viewZoom_, std::nullopt);
  });
}

void EditorWindow::tellDiskChange() {
  if (!diskChangeBar) createDiskChangeBar();
  diskChangeBar->tell(imageName(), !QFileInfo::exists(imagePath_), document_.isModified());
  diskChangeToolBar_->show();
  applyViewZoom(viewZoom_, std::nullopt);
}

int EditorWindow::heightAboveViews() const {
  const QToolBar* tools = toolBox_ ? toolBox_->toolBar() : nullptr;
  return menuBar()->sizeHint().height() + (tools && tools->isVisibleTo(this) ? tools->sizeHint().height() : 0) +
         (diskChangeToolBar_ && diskChangeToolBar_->isVisibleTo(this) ? diskChangeToolBar_->sizeHint().height() : 0);
}

bool EditorWindow::loadImage(const QString& path) {
  auto opened = ui::LoadRomFile(this, dialogs, layout_, path, &saving_.onDisk);
  if (!opened) return false;
  rom::EntryTable table = rom::EntryTable::FromLoaded(opened->rom.tables);
  graphics_ = std::move(opened->rom.graphics);
  imagePath_ = opened->path;
  document_.replaceTable(std::move(table));
  diskWatch_->watch(imagePath_);
  if (diskChangeToolBar_ && diskChangeToolBar_->isVisibleTo(this)) {
    diskChangeToolBar_->hide();
    applyViewZoom(viewZoom_, std::nullopt);
  }
  enableImageActions(true);
  if (emptyState) emptyState->hide();
  statusBar()->clearMessage();
  showTitle();
  settings_.addRecentImage(imagePath_);
  refreshRecentMenu();
  cleanCommands_->imageLoaded();
  tableLoaded();
  // At start, the picker and the question of recovery wait for the
  // window's first frame.
  afterStartFrame([this] {
    showPickerAfterLoad();
    offerRecovery();
  });
  return true;
}

// A window not shown yet has no frame to wait for.
bool EditorWindow::loadAtStart(const QString& path) {
  startingUp_ = isVisible() && !firstFrameDrawn_;
  const bool loaded = loadRomFile(path);
  startingUp_ = false;
  return loaded;
}

void EditorWindow::afterStartFrame(std::function<void()> work) {
  if (startingUp_ && !firstFrameDrawn_)
    afterFirstFrame_.push_back(std::move(work));
  else
    work();
}

// The first expose paints the window; what waits for that frame is
// handled once the frame is out.
void EditorWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!firstFrameDrawn_ && windowHandle()) windowHandle()->installEventFilter(this);
}

void EditorWindow::showPickerAfterLoad() {
  if (pickerHiddenByUser_)
    picker()->redrawSheet();
  else
    picker()->showLoadedGraphics();
}

bool EditorWindow::save() { return romLoaded() && saveInto(imagePath_); }

bool EditorWindow::saveRomAs() { return romLoaded() && saveInto(QString()); }

// Settings changed in another window or by hand count from the next save.
bool EditorWindow::saveInto(const QString& path) {
  ui::ApplySavingSettings(ui::ReadSavingSettings(), saving_);
  const auto saved = ui::SaveRomFile(this, dialogs, layout_, document_.table().ToTables(), path, &saving_);
  if (!saved) return false;
  imagePath_ = saved->path;
  diskWatch_->watch(imagePath_);
  cleanCommands_->imageSaved();
  document_.markSaved();
  showTitle();
  settings_.addRecentImage(imagePath_);
  refreshRecentMenu();
  const QString report = SaveReportText(QDir::toNativeSeparators(imagePath_), saved->report, saved->backup);
  saveSentence_ = SaveSentence(saved->report, saved->backup);
  statusBar()->showMessage(saveSentence_);
  statusBar()->setToolTip(report);
  helpMenu_->setSaveReport(report);
  return true;
}

void EditorWindow::showBackups() {
  if (!romLoaded()) return;
  if (!backupsDialog) {
    backupsDialog = new BackupsDialog(this);
    connect(backupsDialog, &BackupsDialog::restoreRequested, this, &EditorWindow::restoreBackup);
    connect(backupsDialog, &BackupsDialog::showFolderRequested, this, [this](const QString& folder) {
      if (dialogs.ShowFolder) dialogs.ShowFolder(folder);
    });
  }
  backupsDialog->list(rom::ResolvedImagePath(ui::NativePath(imagePath_)), layout_, document_.table());
  backupsDialog->open();
}

bool EditorWindow::restoreBackup(const std::string& backup) {
  rom::EntryTable table;
  try {
    table = rom::EntryTable::FromLoaded(rom::LoadRom(backup, layout_).tables);
  } catch (const rom::RomError& error) {
    dialogs.ShowError(this, QFile::decodeName(error.what()));
    return false;
  }
  const QString name = QFileInfo(ui::PathFromNative(backup)).fileName();
  if (!document_.placeAll(table, QStringLiteral("Restore Backup"))) {
    statusBar()->showMessage(QStringLiteral("The backup %1 holds the table as it is now").arg(name));
    return false;
  }
  statusBar()->showMessage(
      QStringLiteral("Restored the backup %1 as unsaved edits: Save keeps it, Undo takes it back").arg(name));
  return true;
}

bool EditorWindow::exportImage() {
  if (!romLoaded()) return false;
  // Suggested beside the image: game-map.png, game-sheet.png.
  const QFileInfo loaded(imagePath_);
  const auto beside = [&](const QString& what) {
    return loaded.dir().filePath(QStringLiteral("%1-%2.png").arg(loaded.completeBaseName(), what));
  };
  const std::vector<ui::ExportOffer> offers{
      {pictureName(), viewZoom_, beside(pictureName().toLower())},
      {QStringLiteral("Tile sheet"), picker()->sheetZoom(), beside(QStringLiteral("sheet"))}};
  const auto choice = dialogs.ChooseExport(this, offers);
  if (!choice || choice->picture >= offers.size() || choice->path.isEmpty()) return false;
  // The sheet in the picker's mirroring and palette, as the picker shows it.
  const rom::PixelCanvas picture =
      choice->picture == 0 ? renderPicture() : rom::RenderSheet(picker()->brush().entry, graphics_);
  const QImage image = ui::ZoomedImage(picture, choice->zoomed ? offers[choice->picture].zoom : 1);
  if (!ui::RunReporting(this, dialogs, QStringLiteral("Cannot write"), choice->path,
                        [&] { ui::WritePng(image, ui::NativePath(choice->path)); })) {
    return false;
  }
  statusBar()->showMessage(QStringLiteral("Exported %1, %2 x %3")
                               .arg(QFileInfo(choice->path).fileName())
                               .arg(image.width())
                               .arg(image.height()));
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

// A window closed normally leaves no recovery file: its edits were saved
// or discarded.
void EditorWindow::closeEvent(QCloseEvent* event) {
  if (!maySaveOrDiscard()) {
    event->ignore();
    return;
  }
  event->accept();
  removeRecoveryFile();
  recovery_.finish();
}

void EditorWindow::scheduleRecoveryFile() {
  if (document_.isModified() && !recoveryTimer_->isActive()) recoveryTimer_->start();
}

// What the keeper writes is a copy: the window goes on at once. Turned
// off, the file the window kept goes.
void EditorWindow::keepRecoveryFile() {
  if (!romLoaded() || !document_.isModified() || saving_.onDisk.image.empty()) return;
  if (!ui::ReadSavingSettings().keepRecovery) {
    recovery_.remove();
    return;
  }
  recovery_.keep(rom::Recovery{program_, saving_.onDisk.image, rom::MillisecondsNow(), saving_.onDisk.entries,
                               document_.table().ToTables()});
}

void EditorWindow::removeRecoveryFile() {
  recoveryTimer_->stop();
  recovery_.remove();
}

void EditorWindow::finishRecoveryFile() {
  if (recoveryTimer_->isActive()) {
    recoveryTimer_->stop();
    keepRecoveryFile();
  }
  recovery_.finish();
}

std::string EditorWindow::recoveryFile() { return recovery_.path(); }

// Once for each reason: a folder that cannot take the file would otherwise
// cover the readout at every edit.
void EditorWindow::showRecoveryProblem(const QString& why) {
  if (why == recoveryProblem_) return;
  recoveryProblem_ = why;
  statusBar()->showMessage(why);
}

void EditorWindow::offerRecovery() {
  if (!romLoaded() || saving_.onDisk.image.empty()) return;
  // This window's own file, if it had one, is gone first.
  recovery_.finish();
  for (rom::LeftRecovery& left : rom::TakeLeftRecoveries(rom::RecoveryFolder(), program_, saving_.onDisk.image)) {
    if (offerRecovery(left)) return;
  }
}

// The recovered edits go over the table as the image holds it now: where
// it changed on disk since, those changes stay in every other entry.
bool EditorWindow::offerRecovery(rom::LeftRecovery& left) {
  const rom::Recovery& found = left.recovery;
  const std::size_t entries = document_.table().Size();
  const auto fits = [entries](const std::vector<rom::Bytes>& tables) {
    return tables.size() == 2 && tables[0].size() == entries && tables[1].size() == entries;
  };
  if (!fits(found.loaded) || !fits(found.edited)) return false;
  const rom::EntryTable before(found.loaded[0], found.loaded[1]);
  const rom::EntryTable after(found.edited[0], found.edited[1]);
  const std::vector<std::size_t> changed = rom::DifferingEntries(before, after, 0, entries);
  if (changed.empty()) {
    left.slot.Remove();
    return false;
  }
  const bool changedOnDisk = found.loaded != saving_.onDisk.entries;
  switch (AskToRecover(changed.size(), found.writtenAt, changedOnDisk)) {
    case ui::RecoveryChoice::Recover: break;
    case ui::RecoveryChoice::Discard: left.slot.Remove(); return false;
    case ui::RecoveryChoice::Later: return false;
  }
  std::vector<rom::EntryWrite> writes;
  for (const std::size_t position : changed) writes.push_back({position, after.At(position)});
  recovery_.adopt(std::move(left.slot), found.image);
  document_.endStroke();
  if (document_.edit(QStringLiteral("Recover Edits"), writes) == 0) {
    // The image holds them already.
    removeRecoveryFile();
    return true;
  }
  statusBar()->showMessage(QStringLiteral("Recovered %1 as unsaved edits: Save keeps them, Undo takes them back")
                               .arg(ChangesText(changed.size())));
  return true;
}

ui::RecoveryChoice EditorWindow::AskToRecover(std::size_t changes, std::int64_t writtenAt, bool changedOnDisk) {
  if (!dialogs.AskToRecover) return ui::RecoveryChoice::Later;
  QString question =
      QStringLiteral("Recover %1 from %2?")
          .arg(ChangesText(changes),
               QDateTime::fromMSecsSinceEpoch(writtenAt).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
  if (changedOnDisk) {
    QString table = QString::fromUtf8(layout_.name);
    table[0] = table[0].toUpper();
    question +=
        QStringLiteral("\n\n%1 in %2 has been changed on disk since then; recovering puts these changes over it.")
            .arg(table, imageName());
  }
  return dialogs.AskToRecover(this, question);
}

// The window's first expose paints it and flushes the frame to the screen
// before the event loop turns to what is queued.
bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (emptyState && watched == centralWidget() && event->type() == QEvent::Resize)
    emptyState->setGeometry(centralWidget()->rect());
  if (!firstFrameDrawn_ && watched == windowHandle() && event->type() == QEvent::Expose &&
      windowHandle()->isExposed()) {
    firstFrameDrawn_ = true;
    watched->removeEventFilter(this);
    if (!romLoaded()) createEmptyState();
    QTimer::singleShot(0, this, [this] {
      for (const std::function<void()>& work : std::exchange(afterFirstFrame_, {})) work();
    });
  }
  return QMainWindow::eventFilter(watched, event);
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
