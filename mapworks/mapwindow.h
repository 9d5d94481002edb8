// The map editor's main window: the whole 32 x 256-tile overworld map as
// one grid view that scrolls and zooms; the window's width follows the zoom.
#pragma once

#include "editor/editorwindow.h"
#include "rom/render.h"

namespace editor {
class GridView;
}

namespace mapworks {

constexpr int kMapColumns = rom::kMapGrid.columns;
constexpr int kMapRows = rom::kMapGrid.rows;

class MapWindow : public editor::EditorWindow {
  Q_OBJECT

 public:
  MapWindow();
  ~MapWindow() override;

 protected:
  void applyViewZoom(int zoom, std::optional<QPoint> anchor) override;
  QString placeOf(std::size_t position) const override;
  QString pictureName() const override;
  rom::PixelCanvas renderPicture() const override;

 private:
  editor::GridView* mapView = nullptr;
};

}  // namespace mapworks
