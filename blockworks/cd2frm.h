// The block editor's main window: the change table's entries 2304..3327 as
// 256 blocks of 2 x 2 tiles, one block at a time, browsed with Page Up and
// Page Down and edited by mouse with the tile picker.
#pragma once

#include <array>
#include <cstdint>

#include "editor/romeditor.h"

class QKeyEvent;
class QLabel;

namespace ui {
class PaintBox;
}

namespace blockworks {

constexpr int kTableEntries = static_cast<int>(rom::kBlockEntries);  // 3328
// Only the last 1024 entries form blocks; the ones before are kept as loaded.
constexpr int kFirstBlockStart = 2304;
constexpr int kLastBlockStart = kTableEntries - 4;  // 3324
constexpr int kBlockPixels = 16;

class TForm1 : public editor::RomEditorWindow {
  Q_OBJECT

 public:
  TForm1();
  ~TForm1() override;

  // Left button places the picker's entry (or a 2 x 2 group) on the clicked
  // quadrant; any other button picks the quadrant's entry up into the picker.
  void PaintBox1MouseDown(Qt::MouseButton button, int x, int y);
  // Page Down and Page Up move one block on, stopping at the first and the
  // last; every other key is ignored.
  void FormKeyDown(int key);
  // Draws the four entries of the block at BlockStart into BlockCanvas.
  void DrawBlock();

  // Entry n is (HighTable[n], LowTable[n]).
  std::array<std::uint8_t, kTableEntries> LowTable{};
  std::array<std::uint8_t, kTableEntries> HighTable{};
  // First entry of the block shown: 2304, 2308, ..., 3324.
  int BlockStart = kFirstBlockStart;
  // Image bytes each table occupied at the last load.
  std::size_t LowTableSize = 0;
  std::size_t HighStreamSize = 0;
  // One line taller than the block; the last line is never drawn.
  rom::PixelCanvas BlockCanvas{kBlockPixels, kBlockPixels + 1};

  ui::PaintBox* PaintBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void AdoptTables(const std::vector<rom::LoadedTable>& tables) override;
  std::vector<rom::Bytes> TablesToSave() const override;

 private:
  void CreateControls();
  void ShowBlockNumbers();
  void DrawQuadrant(int column, int row);
  void PlaceQuadrant(int column, int row, const rom::TileEntry& entry);
};

}  // namespace blockworks
