#include "mapworks/mapwindow.h"

#include <algorithm>

#include "editor/gridview.h"
#include "rom/entrytext.h"
#include "rom/render.h"
#include "ui/screenroom.h"

namespace mapworks {

namespace {

constexpr int kMapWidth = rom::kTilePixels * kMapColumns;  // 256 pixels
constexpr int kMapHeight = rom::kTilePixels * kMapRows;    // 2048 pixels
// At 1x; the map's growth is added at other zooms.
constexpr int kWindowWidth = 280;
constexpr int kWindowHeight = 855;
constexpr int kWindowMaxHeight = kMapHeight + 8;

}  // namespace

MapWindow::MapWindow()
    : EditorWindow(rom::MapLayout(), QStringLiteral("Vanto Overworld Editor"), QStringLiteral("mapworks")) {
  move(388, 108);
  mapView = createGridView(rom::kMapGrid);
  mapView->setObjectName(QStringLiteral("mapView"));
  setCentralWidget(mapView);
  resize(kWindowWidth, kWindowHeight);
  restoreView();
}

MapWindow::~MapWindow() = default;

// Only the height may change, and never beyond the map's. The width shows
// the whole width of the map where the screen allows, and scrolls beyond.
void MapWindow::applyViewZoom(int zoom, std::optional<QPoint> anchor) {
  if (anchor)
    mapView->setZoom(zoom, *anchor);
  else
    mapView->setZoom(zoom);
  const int wanted = kWindowWidth + kMapWidth * (zoom - 1);
  setFixedWidth(std::max(kWindowWidth, std::min(wanted, ui::RoomOnScreen(this).width())));
  setMaximumHeight(kWindowMaxHeight + kMapHeight * (zoom - 1));
}

QString MapWindow::placeOf(std::size_t position) const { return QString::fromStdString(rom::MapCellText(position)); }

QString MapWindow::pictureName() const { return QStringLiteral("Map"); }

rom::PixelCanvas MapWindow::renderPicture() const { return rom::RenderMap(document().table(), graphics()); }

}  // namespace mapworks
