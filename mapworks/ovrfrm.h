// The map editor's main window: the 256 x 2048-pixel overworld map in a
// scroll area, File > Load Rom and Save Rom, and editing by mouse.
#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>

#include "rom/romload.h"
#include "ui/romdialogs.h"
#include "ui/romfile.h"

class QAction;
class QMenu;
class QPainter;
class QScrollArea;
class TForm2;

namespace ui {
class PaintBox;
}

namespace mapworks {

constexpr int kMapColumns = 32;
constexpr int kMapRows = 256;
constexpr int kMapWidth = 8 * kMapColumns;   // 256 pixels
constexpr int kMapHeight = 8 * kMapRows;     // 2048 pixels

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  TForm1();
  ~TForm1() override;

  // File > Load Rom: asks for an image and loads it.
  void LoadRom1Click();
  // Loads an image as if it had been chosen in the open dialog. A refused
  // image is reported and changes nothing. Returns whether it loaded.
  bool LoadRomFile(const QString& path);
  // File > Save Rom: relocates both map planes into the chosen image.
  void SaveRom1Click();
  // Left button places the picker's entry (or a 2 x 2 group); any other
  // button picks the clicked cell up into the picker.
  void PaintBox1MouseDown(Qt::MouseButton button, int x, int y);

  TForm2* Form2() const { return form2_; }

  // The dialogs and the error box; window tests replace them.
  ui::RomDialogs Dialogs = ui::DefaultRomDialogs();

  // Entry n is (MapHighBytes[n], MapLowBytes[n]), at column n % 32, row n / 32.
  std::array<std::uint8_t, kMapColumns * kMapRows> MapLowBytes{};
  std::array<std::uint8_t, kMapColumns * kMapRows> MapHighBytes{};
  // Image bytes each plane's stream occupied at the last load.
  std::size_t LowStreamSize = 0;
  std::size_t HighStreamSize = 0;
  bool RomLoaded = false;

  rom::GraphicsSet Graphics;
  // One line taller than the map; the last line is never drawn.
  rom::PixelCanvas MapCanvas{kMapWidth, kMapHeight + 1};

  ui::PaintBox* PaintBox1 = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QMenu* File1 = nullptr;
  QAction* LoadRom1 = nullptr;
  QAction* SaveRom1 = nullptr;

 private:
  void CreateMenu();
  void AdoptLoadedRom(const rom::LoadedRom& loaded);
  void DrawMap();
  void DrawCell(int column, int row);
  void PlaceCell(int column, int row, const rom::TileEntry& entry);

  TForm2* form2_ = nullptr;  // a tool window owned by this one
};

}  // namespace mapworks
