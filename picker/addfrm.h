// The tile picker: a tool window showing all 512 tiles of the loaded
// graphics set in the chosen mirroring and palette, holding the tile,
// mirrors and palette the editors place and taking what they pick up.
#pragma once

#include <QWidget>

#include "rom/canvas.h"
#include "rom/tileentry.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPainter;
class QShowEvent;

namespace ui {
class PaintBox;
}

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  // `graphics` belongs to the editor's main window and is replaced in place
  // by each load; the picker only ever reads it.
  explicit TForm2(const rom::GraphicsSet& graphics, QWidget* parent = nullptr);

  ui::PaintBox* PaintBox2;  // the sheet
  QCheckBox* CheckBox1;     // "Flip X"
  ui::PaintBox* PaintBox1;  // the preview
  QCheckBox* CheckBox2;     // "Flip Y"
  QCheckBox* CheckBox3;     // "Paint 2 x 2"
  QLabel* Label1;
  QLineEdit* Edit1;         // the palette number

  int SelectedTile = 117;
  rom::PixelCanvas PreviewCanvas{8, 8};
  rom::PixelCanvas SheetCanvas{128, 257};

  // Low 8 bits of the palette text's value.
  int PaletteNumber() const;
  // What a left click in an editor places.
  rom::TileEntry EntryToPlace() const;
  // Takes a picked-up entry into the controls (each real change redraws
  // at once) and shows it in the preview even when nothing changed.
  void PickUpEntry(const rom::TileEntry& entry);
  // After an editor loads an image: showing a hidden picker draws it;
  // one already visible is redrawn at once with the new graphics.
  void ShowLoadedGraphics();

  void FormShow();
  void CheckBox1Click();
  void PaintBox2MouseDown(Qt::MouseButton button, int x, int y);
  void PaintBox1Paint(QPainter& painter, const QRect& exposed);
  void PaintBox2Paint(QPainter& painter, const QRect& exposed);
  // Whether the window may close now: only when the program ends.
  bool FormCloseQuery() const;

 signals:
  void Redrawn();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void ShowPaletteMark();

  const rom::GraphicsSet& graphics_;
  QPalette editPalette_;
  bool programEnding_ = false;
};
