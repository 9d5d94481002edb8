// The eight palettes as swatches of the colours the loaded image gives
// them, the one in use marked; a press on a swatch chooses its palette.
#pragma once

#include <QWidget>

#include "rom/canvas.h"

namespace picker {

class PaletteSwatches : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSwatchSize = 16;

  // `graphics` belongs to the editor and is replaced in place by each load.
  explicit PaletteSwatches(const rom::TilesAndPalettes& graphics, QWidget* parent = nullptr);

  // The palette marked as in use, 0..7.
  void setMarked(int palette);
  int marked() const { return marked_; }
  // The palette of the swatch under a pixel of this widget, or -1.
  int paletteAt(QPoint pixel) const;

 signals:
  void chosen(int palette);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  const rom::TilesAndPalettes& graphics_;
  int marked_ = 7;
};

}  // namespace picker
