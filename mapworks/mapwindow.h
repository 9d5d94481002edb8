// The map editor's main window: the whole 32 x 256-tile overworld map as
// one grid view that scrolls and zooms; the window's width follows the zoom.
#pragma once

#include "editor/editorwindow.h"

namespace editor {
class GridView;
}

namespace mapworks {

constexpr int kMapColumns = 32;
constexpr int kMapRows = 256;

class MapWindow : public editor::EditorWindow {
  Q_OBJECT

 public:
  MapWindow();
  ~MapWindow() override;

  editor::GridView* mapView = nullptr;

 protected:
  void applyViewZoom(int zoom, std::optional<QPoint> anchor) override;
  QString placeOf(std::size_t position) const override;
};

}  // namespace mapworks
