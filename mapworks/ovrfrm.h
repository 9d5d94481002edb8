// The map editor's main window: the 256 x 2048-pixel overworld map in a
// scroll area, and editing it by mouse.
#pragma once

#include <array>
#include <cstdint>

#include "editor/romeditor.h"

class QScrollArea;

namespace ui {
class PaintBox;
}

namespace mapworks {

constexpr int kMapColumns = 32;
constexpr int kMapRows = 256;
constexpr int kMapWidth = 8 * kMapColumns;   // 256 pixels
constexpr int kMapHeight = 8 * kMapRows;     // 2048 pixels

class TForm1 : public editor::RomEditorWindow {
  Q_OBJECT

 public:
  TForm1();
  ~TForm1() override;

  // Left button places the picker's entry (or a 2 x 2 group); any other
  // button picks the clicked cell up into the picker.
  void PaintBox1MouseDown(Qt::MouseButton button, int x, int y);

  // Entry n is (MapHighBytes[n], MapLowBytes[n]), at column n % 32, row n / 32.
  std::array<std::uint8_t, kMapColumns * kMapRows> MapLowBytes{};
  std::array<std::uint8_t, kMapColumns * kMapRows> MapHighBytes{};
  // Image bytes each plane's stream occupied at the last load.
  std::size_t LowStreamSize = 0;
  std::size_t HighStreamSize = 0;

  // One line taller than the map; the last line is never drawn.
  rom::PixelCanvas MapCanvas{kMapWidth, kMapHeight + 1};

  ui::PaintBox* PaintBox1 = nullptr;
  QScrollArea* ScrollBox = nullptr;

 protected:
  void AdoptTables(const std::vector<rom::LoadedTable>& tables) override;
  std::vector<rom::Bytes> TablesToSave() const override;

 private:
  void DrawMap();
  void DrawCell(int column, int row);
  void PlaceCell(int column, int row, const rom::TileEntry& entry);
};

}  // namespace mapworks
