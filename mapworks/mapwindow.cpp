#include "mapworks/mapwindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <vector>

#include "editor/finduses.h"
#include "editor/gotocelldialog.h"
#include "editor/gridview.h"
#include "mapworks/mapoverview.h"
#include "rom/entrytext.h"
#include "rom/render.h"
#include "ui/named.h"
#include "ui/screenroom.h"

namespace mapworks {

namespace {

constexpr int kMapWidth = rom::kTilePixels * kMapColumns;  // 256 pixels
constexpr int kMapHeight = rom::kTilePixels * kMapRows;    // 2048 pixels
// At 1x, without the overview; the map's growth is added at other zooms.
constexpr int kWindowWidth = 280;
constexpr int kWindowHeight = 855;
constexpr int kWindowMaxHeight = kMapHeight + 8;
const QString kOverviewShown = QStringLiteral("overview");

}  // namespace

MapWindow::MapWindow()
    : EditorWindow(rom::MapLayout(), QStringLiteral("Vanto Overworld Editor"), QStringLiteral("mapworks")) {
  move(388, 108);
  auto* client = new QWidget;
  auto* row = new QHBoxLayout(client);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  mapView = ui::Named(createGridView(rom::kMapGrid, client), "mapView");
  row->addWidget(mapView, 1);
  setCentralWidget(client);
  createOverview(client);
  row->addWidget(overview);
  createNavigation();
  resize(kWindowWidth + overviewWidth(), kWindowHeight);
  restoreView();
}

MapWindow::~MapWindow() = default;

// Shown unless the user hid it, or the screen is too narrow for it beside
// the map at 1x.
void MapWindow::createOverview(QWidget* client) {
  overview = ui::Named(new MapOverview(document(), graphics(), client), "overview");
  connect(overview, &MapOverview::centreRequested, mapView, &editor::GridView::centreOn);
  connect(&findUses(), &editor::FindUses::marksChanged, overview,
          [this](const std::vector<std::size_t>& uses) { overview->setMarkedEntries(uses); });
  for (QScrollBar* bar : {mapView->horizontalScrollBar(), mapView->verticalScrollBar()}) {
    connect(bar, &QScrollBar::valueChanged, this, &MapWindow::showShownArea);
    connect(bar, &QScrollBar::rangeChanged, this, &MapWindow::showShownArea);
  }
  overviewAction = ui::Named(
      viewMenu->addAction("Map &Overview", this, [this](bool shown) { setOverviewShown(shown); }), "overviewAction");
  overviewAction->setCheckable(true);
  const bool room = ui::ScreenArea(this).width() >= kWindowWidth + MapOverview::kPanelWidth + 16;
  overviewAction->setChecked(settings().flag(kOverviewShown, room));
  overview->setVisible(overviewAction->isChecked());
}

void MapWindow::createNavigation() {
  editMenu->addSeparator();
  goToCellAction =
      ui::Named(editMenu->addAction("&Go to Cell...", QKeySequence(Qt::CTRL | Qt::Key_L), this, [this] { goToCell(); }),
                "goToCellAction");
  goToTopAction = ui::Named(
      editMenu->addAction("Go to &Top", this,
                          [this] { mapView->verticalScrollBar()->setValue(mapView->verticalScrollBar()->minimum()); }),
      "goToTopAction");
  goToTopAction->setShortcuts({QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)});
  goToBottomAction = ui::Named(
      editMenu->addAction("Go to &Bottom", this,
                          [this] { mapView->verticalScrollBar()->setValue(mapView->verticalScrollBar()->maximum()); }),
      "goToBottomAction");
  goToBottomAction->setShortcuts({QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)});
  for (QAction* action : {goToCellAction, goToTopAction, goToBottomAction}) addImageAction(action);
}

void MapWindow::setOverviewShown(bool shown) {
  overviewAction->setChecked(shown);
  overview->setVisible(shown);
  settings().setFlag(kOverviewShown, shown);
  applyViewZoom(viewZoom(), std::nullopt);
}

int MapWindow::overviewWidth() const { return overview->isVisibleTo(this) ? MapOverview::kPanelWidth : 0; }

void MapWindow::showShownArea() { overview->setShownArea(mapView->shownCanvasRect()); }

// The cell asked for starts as the one in the middle of the view.
void MapWindow::goToCell() {
  if (!romLoaded()) return;
  const QRect shown = mapView->shownCanvasRect();
  const editor::GridView& view = *mapView;
  const rom::GridCell middle = view.cellUnder(view.viewport()->rect().center());
  const std::size_t current = shown.isEmpty()
                                  ? 0
                                  : static_cast<std::size_t>(std::clamp(middle.row, 0, kMapRows - 1) * kMapColumns +
                                                             std::clamp(middle.column, 0, kMapColumns - 1));
  editor::GoToCellDialog dialog(kMapColumns, kMapRows, current, this);
  if (dialog.exec() == QDialog::Accepted) goToEntry(dialog.entry());
}

// Only the height may change, and never beyond the map's. The width shows
// the whole width of the map, and the overview when shown, where the
// screen allows, and scrolls beyond.
void MapWindow::applyViewZoom(int zoom, std::optional<QPoint> anchor) {
  if (anchor)
    mapView->setZoom(zoom, *anchor);
  else
    mapView->setZoom(zoom);
  const int least = kWindowWidth + overviewWidth();
  const int wanted = least + kMapWidth * (zoom - 1);
  setFixedWidth(std::max(least, std::min(wanted, ui::RoomOnScreen(this).width())));
  setMaximumHeight(kWindowMaxHeight + kMapHeight * (zoom - 1));
}

QString MapWindow::placeOf(std::size_t position) const { return QString::fromStdString(rom::MapCellText(position)); }

QString MapWindow::pictureName() const { return QStringLiteral("Map"); }

rom::PixelCanvas MapWindow::renderPicture() const { return rom::RenderMap(document().table(), graphics()); }

// Drawing the whole map small is the one piece of a load that does not
// need to be in the first frame of a window started on an image.
void MapWindow::tableLoaded() {
  afterStartFrame([this] { overview->redrawAll(); });
}

}  // namespace mapworks
