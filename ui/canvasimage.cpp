#include "ui/canvasimage.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ui {

QImage CanvasImage(rom::PixelCanvas& canvas) {
  const qsizetype bytesPerLine = static_cast<qsizetype>(canvas.Width()) * 4;
  return QImage(reinterpret_cast<uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
                bytesPerLine, QImage::Format_RGB32);
}

void PaintCanvas(QPainter& painter, const rom::PixelCanvas& canvas, const QRect& area) {
  const QRect visible = area.intersected(QRect(0, 0, canvas.Width(), canvas.Height()));
  PaintCanvasZoomed(painter, canvas, visible, 1, visible.topLeft());
}

// The canvas words leave the top byte zero, which a surface that keeps alpha
// would show as transparent; the copy sets it, so that a plain opaque copy
// gives exactly the canvas's colours. Each source line is widened once and
// the widened line repeated for the square's other lines.
void PaintCanvasZoomed(QPainter& painter, const rom::PixelCanvas& canvas, const QRect& source, int zoom,
                       QPoint target) {
  const QRect area = source.intersected(QRect(0, 0, canvas.Width(), canvas.Height()));
  if (area.isEmpty() || zoom < 1) return;
  const QPoint shift = (area.topLeft() - source.topLeft()) * zoom;
  QImage zoomed(area.width() * zoom, area.height() * zoom, QImage::Format_RGB32);
  const auto lineBytes = static_cast<std::size_t>(zoomed.width()) * 4;
  for (int y = 0; y < area.height(); ++y) {
    const std::uint32_t* from = canvas.Bits() + static_cast<std::size_t>(area.top() + y) * canvas.Width() + area.left();
    auto* line = reinterpret_cast<std::uint32_t*>(zoomed.scanLine(y * zoom));
    for (int x = 0; x < area.width(); ++x) std::fill_n(line + x * zoom, zoom, 0xFF000000u | from[x]);
    for (int copy = 1; copy < zoom; ++copy) std::memcpy(zoomed.scanLine(y * zoom + copy), line, lineBytes);
  }
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(target + shift, zoomed);
  painter.restore();
}

}  // namespace ui
