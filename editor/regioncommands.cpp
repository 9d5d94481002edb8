/*
 * Turns the editing commands of a main window into reads and writes of cell regions. A command
 * first asks areaFor() which cells it acts on, then reads them into a stamp with stampOf() or lays
 * a stamp over them with fill(), which goes through the document. Paste changes no cell: it stores
 * the stamp in pasted_, and brush() prefers that stamp until escape() or dropPastedStamp() resets
 * it. Whatever changes pasted_ also refreshes the outlines of the views. Outcomes go to the status
 * bar through tell().
 */
#include "editor/regioncommands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>

#include <vector>

#include "editor/editorwindow.h"
#include "editor/finduses.h"
#include "editor/gridview.h"
#include "editor/toolbox.h"
#include "picker/tilepicker.h"
#include "rom/render.h"
#include "rom/stampformats.h"
#include "ui/imageexport.h"
#include "ui/named.h"

namespace editor {

namespace {

QString SizeText(int columns, int rows) { return QStringLiteral("%1 x %2").arg(columns).arg(rows); }

}  // namespace

RegionCommands::RegionCommands(EditorWindow& window, ToolBox& tools)
    : QObject(&window), window_(window), tools_(tools) {
  createActions();
  selectionLabel = ui::Named(new QLabel, "selectionLabel");
  selectionLabel->setToolTip(QStringLiteral("The selection's size in cells, columns x rows"));
  selectionLabel->hide();
  // Left of the zoom.
  window_.statusBar()->insertPermanentWidget(1, selectionLabel);
}

void RegionCommands::createActions() {
  QMenu* menu = window_.editMenu;
  menu->addSeparator();
  cutAction =
      ui::Named(menu->addAction(QStringLiteral("Cu&t"), QKeySequence::Cut, this, [this] { cut(); }), "cutAction");
  copyAction =
      ui::Named(menu->addAction(QStringLiteral("&Copy"), QKeySequence::Copy, this, [this] { copy(); }), "copyAction");
  pasteAction = ui::Named(menu->addAction(QStringLiteral("&Paste"), QKeySequence::Paste, this, [this] { paste(); }),
                          "pasteAction");
  fillSelectionAction = ui::Named(menu->addAction(QStringLiteral("&Fill Selection"), QKeySequence(Qt::Key_Delete), this,
                                                  [this] { fillSelection(); }),
                                  "fillSelectionAction");
  menu->addSeparator();
  selectAllAction = ui::Named(
      menu->addAction(QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A), this, [this] { selectAll(); }),
      "selectAllAction");
  selectNoneAction =
      ui::Named(menu->addAction(QStringLiteral("Select &None"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), this,
                                [this] { selectNone(); }),
                "selectNoneAction");
  // Not in a menu: Escape lets go of whatever is held for the moment.
  escapeAction = ui::Named(new QAction(QStringLiteral("Clear Selection, Stamp and Found Uses"), this), "escapeAction");
  escapeAction->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(escapeAction, &QAction::triggered, this, [this] { escape(); });
  // A shortcut works only while its action belongs to a widget. The other actions get that from
  // the menu, this one from the window itself.
  window_.addAction(escapeAction);
  for (QAction* action : {cutAction, copyAction, pasteAction, fillSelectionAction, selectAllAction, selectNoneAction})
    window_.addImageAction(action);
}

// The slot takes no argument, so whichever view signals, the size shown is read from view().
void RegionCommands::watch(GridView* view) {
  connect(view, &GridView::selectionChanged, this, &RegionCommands::showSelectionSize);
}

// The first view stands for them all when a grid or a selection is read, so gridViews_ must not be
// empty by the time a command runs.
GridView& RegionCommands::view() const { return *window_.gridViews_.front(); }

// The order decides what wins: a pasted stamp, then a stamp chosen in the picker, then the
// picker's single entry, which alone heeds paint2x2.
StampBrush RegionCommands::brush() const {
  if (pasted_) return *pasted_;
  const picker::Brush chosen = window_.picker()->brush();
  if (chosen.stamp) return StampBrush{*chosen.stamp, QStringLiteral("Place Stamp"), true};
  return TileBrush(chosen.entry, chosen.paint2x2);
}

// A selection wins even where the whole view may be taken. With neither, the result is empty and
// the caller has to do nothing.
std::optional<rom::CellRect> RegionCommands::area() const {
  if (const auto selected = view().selection()) return selected;
  if (wholeView_) return rom::CellRect::Of(view().grid());
  return std::nullopt;
}

// Before a load this returns nothing without a message. After one, a missing area is explained
// with `command` as the opening words: "Copy takes the selected cells: select cells first (...)".
std::optional<rom::CellRect> RegionCommands::areaFor(const QString& command) const {
  if (!window_.romLoaded()) return std::nullopt;
  const std::optional<rom::CellRect> found = area();
  if (!found) tell(command + QStringLiteral(": select cells first (Rectangle Select, R, or Ctrl+A)"));
  return found;
}

// Ending the open stroke first keeps the fill from being joined to a brush stroke still under way.
// The count leaves out entries that already held the stamp's word: filling 12 cells of which 5
// match returns 7.
std::size_t RegionCommands::fill(const rom::CellRect& cells, const rom::Stamp& stamp, const QString& name) {
  window_.document().endStroke();
  return window_.document().edit(name, rom::TileCells(stamp, view().grid(), rom::CellsOf(cells), cells.TopLeft()));
}

// Words are gathered in the order CellsOf() gives the cells, one for each cell, so a 3 x 2 area
// yields the 6 words its stamp needs. They are read from the document's table, so the stamp shows
// the cells as they are at this moment.
rom::Stamp RegionCommands::stampOf(const rom::CellRect& area) const {
  std::vector<std::uint16_t> words;
  for (const rom::GridCell cell : rom::CellsOf(area))
    words.push_back(window_.document().table().At(view().grid().PositionOf(cell)));
  return rom::Stamp(area.columns, area.rows, std::move(words));
}

void RegionCommands::putOnClipboard(const rom::Stamp& stamp) const {
  auto* data = new QMimeData;
  const std::vector<std::uint8_t> bytes = rom::StampToBytes(stamp);
  // QByteArray copies the bytes here, so the data does not depend on the local vector.
  data->setData(QString::fromLatin1(kEntriesMimeType),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  const QImage picture = ui::ZoomedImage(rom::RenderStamp(stamp, window_.graphics()), 1);
  // The picture is offered both as ready PNG bytes and as an image, for programs that ask for
  // either one.
  data->setData(QStringLiteral("image/png"), ui::PngBytes(picture));
  data->setImageData(picture);
  data->setText(QString::fromStdString(rom::StampToText(stamp)));
  // The clipboard takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

bool RegionCommands::copy() {
  const std::optional<rom::CellRect> copied = areaFor(QStringLiteral("Copy takes the selected cells"));
  if (!copied) return false;
  putOnClipboard(stampOf(*copied));
  tell(QStringLiteral("Copied %1 cells").arg(SizeText(copied->columns, copied->rows)));
  return true;
}

// The picker's tile alone, whatever the brush is.
bool RegionCommands::cut() {
  const std::optional<rom::CellRect> cutArea = areaFor(QStringLiteral("Cut takes the selected cells"));
  if (!cutArea) return false;
  // Checked before anything is touched, so a refused cut leaves both the clipboard and the cells
  // as they were.
  const QString problem = window_.picker()->paletteProblem();
  if (!problem.isEmpty()) {
    tell(problem + QStringLiteral("; nothing was cut"));
    return false;
  }
  // The copy has to come before the fill, which overwrites the very cells that stampOf() reads.
  putOnClipboard(stampOf(*cutArea));
  fill(*cutArea, TileBrush(window_.picker()->brush().entry, false).stamp, QStringLiteral("Cut"));
  tell(QStringLiteral("Cut %1 cells").arg(SizeText(cutArea->columns, cutArea->rows)));
  return true;
}

// Our own type is tried first, and when it is present but unreadable the search ends there: the
// text is not tried in its place. `data` may be null, which counts as a clipboard without cells.
// `problem` is written only when no stamp is returned.
std::optional<rom::Stamp> RegionCommands::StampOf(const QMimeData* data, QString& problem) {
  const QString mimeType = QString::fromLatin1(kEntriesMimeType);
  if (data && data->hasFormat(mimeType)) {
    const QByteArray bytes = data->data(mimeType);
    if (auto stamp = rom::StampFromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) return stamp;
    problem = QStringLiteral("The cells on the clipboard are damaged; nothing was pasted");
    return std::nullopt;
  }
  if (data && data->hasText()) {
    if (auto stamp = rom::StampFromText(data->text().toStdString())) return stamp;
    problem = QStringLiteral(
        "The clipboard holds text that is not rows of entries in hex (such as \"5828 5829\"); nothing was pasted");
    return std::nullopt;
  }
  problem = QStringLiteral("The clipboard holds no cells: copy cells in either editor first");
  return std::nullopt;
}

bool RegionCommands::paste() {
  if (!window_.romLoaded()) return false;
  QString problem;
  const std::optional<rom::Stamp> stamp = StampOf(QGuiApplication::clipboard()->mimeData(), problem);
  if (!stamp) {
    tell(problem);
    return false;
  }
  // Replaces any stamp pasted before. It must be set before refreshOutlines() below, so that the
  // views are refreshed with the new brush in place.
  pasted_ = StampBrush{*stamp, QStringLiteral("Paste"), true};
  // The cells just copied are usually still selected, and the stamp goes
  // elsewhere: a selection would hold it inside.
  selectNone();
  tools_.chooseBrush();
  refreshOutlines();
  tell(QStringLiteral("Pasted %1 cells as the brush: a click places them, Escape returns to the picker's tile")
           .arg(SizeText(stamp->Columns(), stamp->Rows())));
  return true;
}

// The brush tiles the cells from the area's top-left cell.
bool RegionCommands::fillSelection() {
  const std::optional<rom::CellRect> filled =
      areaFor(QStringLiteral("Fill Selection fills the selected cells with the brush"));
  // The brush is asked about only once there is an area, so a missing selection is reported first.
  if (!filled || !window_.brushReady()) return false;
  const std::size_t changed = fill(*filled, brush().stamp, QStringLiteral("Fill Selection"));
  // Zero changes is not a failure of the fill, but it would look like one without a word of
  // explanation.
  if (changed == 0) tell(QStringLiteral("The selection holds the brush's entries already"));
  return changed > 0;
}

void RegionCommands::selectAll() {
  if (!window_.romLoaded()) return;
  // Each view gets a rectangle made from its own grid.
  for (GridView* each : window_.gridViews_) each->setSelection(rom::CellRect::Of(each->grid()));
}

void RegionCommands::selectNone() {
  for (GridView* each : window_.gridViews_) each->setSelection(std::nullopt);
}

void RegionCommands::escape() {
  selectNone();
  dropPastedStamp();
  window_.findUses().clear();
}

// Without a pasted stamp there is nothing to refresh, so calling this again costs nothing. After
// the reset, brush() falls back to the picker.
void RegionCommands::dropPastedStamp() {
  if (!pasted_) return;
  pasted_.reset();
  refreshOutlines();
}

// Only a pasted stamp is flipped; one chosen in the picker stays as it is. Flipping twice the same
// way restores the layout and the flags.
void RegionCommands::flipPastedStamp(Qt::Orientation orientation) {
  if (!pasted_) return;
  pasted_->stamp = orientation == Qt::Horizontal ? pasted_->stamp.FlippedX() : pasted_->stamp.FlippedY();
  refreshOutlines();
}

void RegionCommands::refreshOutlines() {
  for (GridView* each : window_.gridViews_) each->refreshOutline();
}

// The label is hidden when the selection goes, and its old text stays unseen until a new selection
// replaces it. Four columns and two rows show as "4 x 2".
void RegionCommands::showSelectionSize() {
  const std::optional<rom::CellRect> selected = view().selection();
  selectionLabel->setVisible(selected.has_value());
  if (selected) selectionLabel->setText(SizeText(selected->columns, selected->rows));
}

void RegionCommands::tell(const QString& message) const { window_.statusBar()->showMessage(message); }

}  // namespace editor
