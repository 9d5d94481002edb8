// The block editor's main window: the change table's entries 2304..3327 as
// 256 blocks of 2 x 2 tiles, one block at a time in a grid view, browsed
// with Page Up and Page Down, the arrow keys, Home and End and the wheel,
// or chosen in the overview of all blocks beside it.
#pragma once

#include <cstddef>
#include <vector>

#include "editor/editorwindow.h"
#include "ui/zoomview.h"

class QAction;
class QKeyEvent;
class QLabel;
class QWheelEvent;

namespace editor {
class GridView;
}

namespace blockworks {

class BlockOverview;

class BlockWindow : public editor::EditorWindow {
  Q_OBJECT

 public:
  BlockWindow();
  ~BlockWindow() override;

  // First entry of the block shown: 2304, 2308, ..., 3324.
  std::size_t blockStart() const;

  void setOverviewShown(bool shown);
  // Shows the entry's block and outlines the entry's quadrant for a moment.
  void goToEntry(std::size_t position) override;

 protected:
  // Edit > Next Block (Page Down, Down and Right) moves one block on,
  // Previous Block (Page Up, Up and Left) one back, stopping at the first
  // and the last; First Block (Home) and Last Block (End) go to them. With
  // modifiers the keys do the same. Every other key is ignored. Nothing
  // moves before a load.
  void keyPressEvent(QKeyEvent* event) override;
  // The wheel steps like the keys, anywhere in the window.
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void tableLoaded() override;
  void applyViewZoom(int zoom, std::optional<QPoint> anchor) override;
  QString placeOf(std::size_t position) const override;
  QString pictureName() const override;
  rom::PixelCanvas renderPicture() const override;

 private:
  void createControls();
  void createOverview();
  void createNavigation();
  void arrange();
  int overviewZoom(int overviewLeft) const;
  void stepBlocks(int steps);
  bool stepByWheel(QWheelEvent* event);
  void showBlock(std::size_t start);
  void showChangedBlock(const std::vector<std::size_t>& positions);

  editor::GridView* blockView = nullptr;
  QLabel* majorCaption = nullptr;
  QLabel* minorCaption = nullptr;
  QLabel* majorNumberLabel = nullptr;
  QLabel* minorNumberLabel = nullptr;
  BlockOverview* overview = nullptr;
  QAction* overviewAction = nullptr;
  QAction* nextBlockAction = nullptr;
  QAction* previousBlockAction = nullptr;
  QAction* firstBlockAction = nullptr;
  QAction* lastBlockAction = nullptr;
  QWidget* client_ = nullptr;
  ui::WheelNotches wheel_;
};

}  // namespace blockworks
