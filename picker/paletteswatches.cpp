/*
 * Paints the palettes as a row of square swatches and turns a press into the number of the one
 * under it. A press only emits chosen; the ring moves when setMarked is called. Colours are read
 * from the shared graphics at each paint, so new ones appear with the next repaint.
 */
#include "picker/paletteswatches.h"

#include <QMouseEvent>
#include <QPainter>

#include "rom/palette.h"
#include "rom/tileentry.h"
#include "ui/paintbox.h"

namespace picker {

namespace {

constexpr int kColours = 8;  // tiles have three bits a pixel
// Inside the ring, the colours as two rows of four.
constexpr int kColourWidth = 3;
constexpr int kColourHeight = 6;
// Leaves room for the doubled ring: 2 + 4 * 3 + 2 across and 2 + 2 * 6 + 2 down both fill the
// 16-pixel swatch.
constexpr int kInset = 2;

}  // namespace

PaletteSwatches::PaletteSwatches(const rom::TilesAndPalettes& graphics, QWidget* parent)
    : QWidget(parent), graphics_(graphics) {
  setFixedSize(rom::kPalettes * kSwatchSize, kSwatchSize);
  setToolTip(QStringLiteral("Click a palette to use it"));
}

void PaletteSwatches::setMarked(int palette) {
  if (palette == marked_) return;
  marked_ = palette;
  update();
}

int PaletteSwatches::paletteAt(QPoint pixel) const {
  // Without this test x = -5 would divide to 0 and pass for the first palette.
  if (!rect().contains(pixel)) return -1;
  return pixel.x() / kSwatchSize;
}

void PaletteSwatches::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  for (int p = 0; p < rom::kPalettes; ++p) {
    const QRect swatch(p * kSwatchSize, 0, kSwatchSize, kSwatchSize);
    for (int k = 0; k < kColours; ++k) {
      const QRect colour(swatch.left() + kInset + (k % 4) * kColourWidth, kInset + (k / 4) * kColourHeight,
                         kColourWidth, kColourHeight);
      painter.fillRect(colour, QColor::fromRgb(rom::EntryColour(graphics_.palettes, p, k)));
    }
    const bool inUse = p == marked_;
    painter.setPen(QPen(inUse ? palette().highlight().color() : palette().mid().color(), 1));
    // A one-pixel pen covers one pixel more than the rectangle's size, hence the -1.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    if (inUse) painter.drawRect(swatch.adjusted(1, 1, -2, -2));
  }
}

void PaletteSwatches::mousePressEvent(QMouseEvent* event) {
  const int palette = paletteAt(ui::PixelAt(event->position()));
  if (palette >= 0) emit chosen(palette);
}

}  // namespace picker
