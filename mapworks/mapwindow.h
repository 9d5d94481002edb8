// The map editor's main window: the whole 32 x 256-tile overworld map as
// one grid view in a scroll area.
#pragma once

#include "editor/editorwindow.h"

class QScrollArea;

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
  QScrollArea* scrollArea = nullptr;
};

}  // namespace mapworks
