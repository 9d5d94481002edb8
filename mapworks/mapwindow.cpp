#include "mapworks/mapwindow.h"

#include <QScrollArea>
#include <QScrollBar>

#include "editor/gridview.h"
#include "rom/render.h"

namespace mapworks {

namespace {

constexpr int kMapWidth = 8 * kMapColumns;  // 256 pixels
constexpr int kMapHeight = 8 * kMapRows;    // 2048 pixels
constexpr int kWindowWidth = 280;
constexpr int kWindowHeight = 855;
constexpr int kWindowMaxHeight = kMapHeight + 8;
constexpr int kScrollIncrement = 24;

}  // namespace

MapWindow::MapWindow() : EditorWindow(rom::MapLayout(), QStringLiteral("Vanto Overworld Editor")) {
  move(388, 108);

  mapView = createGridView(rom::kMapGrid);
  mapView->setFixedSize(kMapWidth, kMapHeight);

  scrollArea = new QScrollArea;
  scrollArea->setFrameShape(QFrame::NoFrame);
  scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scrollArea->setWidget(mapView);
  scrollArea->verticalScrollBar()->setSingleStep(kScrollIncrement);
  scrollArea->horizontalScrollBar()->setSingleStep(kScrollIncrement);
  setCentralWidget(scrollArea);

  // Only the height may change, and never beyond the map's.
  setFixedWidth(kWindowWidth);
  setMaximumHeight(kWindowMaxHeight);
  resize(kWindowWidth, kWindowHeight);
}

MapWindow::~MapWindow() = default;

}  // namespace mapworks
