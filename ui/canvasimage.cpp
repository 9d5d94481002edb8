#include "ui/canvasimage.h"

#include <QPainter>

namespace ui {

QImage CanvasImage(rom::PixelCanvas& canvas) {
  const qsizetype bytesPerLine = static_cast<qsizetype>(canvas.Width()) * 4;
  return QImage(reinterpret_cast<uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(),
                bytesPerLine, QImage::Format_RGB32);
}

void PaintCanvas(QPainter& painter, rom::PixelCanvas& canvas, const QRect& area) {
  const QRect visible = area.intersected(QRect(0, 0, canvas.Width(), canvas.Height()));
  if (visible.isEmpty()) return;
  // The canvas words leave the top byte zero, which a surface that keeps
  // alpha would show as transparent. Adding them onto opaque black gives
  // exactly their colours, fully opaque, on every kind of surface.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.fillRect(visible, Qt::black);
  painter.setCompositionMode(QPainter::CompositionMode_Plus);
  painter.drawImage(visible.topLeft(), CanvasImage(canvas), visible);
  painter.restore();
}

}  // namespace ui
