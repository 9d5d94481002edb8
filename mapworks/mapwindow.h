// The map editor's main window: the whole 32 x 256-tile overworld map as
// one grid view that scrolls and zooms, and beside it an overview of the
// whole map; the window's width follows the zoom. Home and End go to the
// top and the bottom of the map, Edit > Go to Cell to any cell.
#pragma once

#include <cstddef>

#include "editor/editorwindow.h"
#include "rom/render.h"

class QAction;

namespace editor {
class GridView;
}

namespace mapworks {

class MapOverview;

constexpr int kMapColumns = rom::kMapGrid.columns;
constexpr int kMapRows = rom::kMapGrid.rows;

class MapWindow : public editor::EditorWindow {
  Q_OBJECT

 public:
  MapWindow();
  ~MapWindow() override;

  void setOverviewShown(bool shown);
  // Edit > Go to Cell: asks for the cell, then shows it.
  void goToCell();

 protected:
  void applyViewZoom(int zoom, std::optional<QPoint> anchor) override;
  QString placeOf(std::size_t position) const override;
  QString pictureName() const override;
  rom::PixelCanvas renderPicture() const override;
  void tableLoaded() override;

 private:
  void createNavigation();
  void createOverview(QWidget* client);
  void showShownArea();
  int overviewWidth() const;

  editor::GridView* mapView = nullptr;
  MapOverview* overview = nullptr;
  QAction* overviewAction = nullptr;
  QAction* goToCellAction = nullptr;
  QAction* goToTopAction = nullptr;
  QAction* goToBottomAction = nullptr;
};

}  // namespace mapworks
