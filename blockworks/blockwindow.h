// The block editor's main window: the change table's entries 2304..3327 as
// 256 blocks of 2 x 2 tiles, one block at a time in a grid view, browsed
// with Page Up and Page Down.
#pragma once

#include <cstddef>
#include <vector>

#include "editor/editorwindow.h"

class QKeyEvent;
class QLabel;

namespace editor {
class GridView;
}

namespace blockworks {

// Only the last 1024 entries form blocks; the ones before are kept as loaded.
constexpr std::size_t kFirstBlockStart = 2304;
constexpr std::size_t kLastBlockStart = rom::kBlockEntries - 4;  // 3324

class BlockWindow : public editor::EditorWindow {
  Q_OBJECT

 public:
  BlockWindow();
  ~BlockWindow() override;

  // First entry of the block shown: 2304, 2308, ..., 3324.
  std::size_t blockStart() const;

  editor::GridView* blockView = nullptr;
  QLabel* majorCaption = nullptr;
  QLabel* minorCaption = nullptr;
  QLabel* majorNumberLabel = nullptr;
  QLabel* minorNumberLabel = nullptr;

 protected:
  // Page Down and Page Up move one block on, stopping at the first and the
  // last; every other key is ignored. Nothing moves before a load.
  void keyPressEvent(QKeyEvent* event) override;
  void tableLoaded() override;

 private:
  void createControls();
  void showBlock(std::size_t start);
  void showChangedBlock(const std::vector<std::size_t>& positions);
};

}  // namespace blockworks
