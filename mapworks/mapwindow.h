// The map editor's main window: the whole 32 x 256-tile overworld map as
// one grid view in a scroll area.
#pragma once

#include "editor/editorwindow.h"
#include "rom/render.h"

class QScrollArea;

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

  editor::GridView* mapView = nullptr;
  QScrollArea* scrollArea = nullptr;
};

}  // namespace mapworks
