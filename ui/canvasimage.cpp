#include "ui/canvasimage.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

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

namespace {

constexpr int kMaxSquare = 8;  // the largest zoom the views offer

// Widens `count` canvas words to `Zoom` opaque screen pixels each. Eight
// words at a time with the square's width known: loops of fixed length
// that the compiler turns into vector loads and stores.
template <int Zoom>
void WidenLineBy(const std::uint32_t* __restrict from, int count, std::uint32_t* __restrict to) {
  constexpr int kChunk = 8;
  int x = 0;
  for (; x + kChunk <= count; x += kChunk)
    for (int k = 0; k < kChunk; ++k)
      for (int i = 0; i < Zoom; ++i) to[Zoom * (x + k) + i] = 0xFF000000u | from[x + k];
  for (; x < count; ++x)
    for (int i = 0; i < Zoom; ++i) to[Zoom * x + i] = 0xFF000000u | from[x];
}

template <int... Zooms>
void WidenLine(const std::uint32_t* from, int count, int zoom, std::uint32_t* to,
               std::integer_sequence<int, Zooms...>) {
  ((zoom == Zooms + 1 ? WidenLineBy<Zooms + 1>(from, count, to) : void()), ...);
}

// One buffer for every paint of the thread, grown as needed, so that a
// repaint allocates nothing.
QImage& ScratchImage(QSize size) {
  thread_local QImage scratch;
  if (scratch.width() < size.width() || scratch.height() < size.height())
    scratch = QImage(scratch.size().expandedTo(size), QImage::Format_RGB32);
  return scratch;
}

}  // namespace

// The canvas words leave the top byte zero, which a surface that keeps alpha
// would show as transparent; the copy sets it, so that a plain opaque copy
// gives exactly the canvas's colours. Each source line is widened once and
// the widened line repeated for the square's other lines.
void PaintCanvasZoomed(QPainter& painter, const rom::PixelCanvas& canvas, const QRect& source, int zoom,
                       QPoint target) {
  const QRect area = source.intersected(QRect(0, 0, canvas.Width(), canvas.Height()));
  if (area.isEmpty() || zoom < 1 || zoom > kMaxSquare) return;
  const QPoint shift = (area.topLeft() - source.topLeft()) * zoom;
  const QSize size = area.size() * zoom;
  QImage& zoomed = ScratchImage(size);
  uchar* const lines = zoomed.bits();
  const auto lineBytes = static_cast<std::size_t>(size.width()) * 4;
  const auto stride = static_cast<std::size_t>(zoomed.bytesPerLine());
  for (int y = 0; y < area.height(); ++y) {
    const std::uint32_t* from = canvas.Bits() + static_cast<std::size_t>(area.top() + y) * canvas.Width() + area.left();
    uchar* const line = lines + static_cast<std::size_t>(y * zoom) * stride;
    WidenLine(from, area.width(), zoom, reinterpret_cast<std::uint32_t*>(line),
              std::make_integer_sequence<int, kMaxSquare>());
    for (int copy = 1; copy < zoom; ++copy) std::memcpy(line + copy * stride, line, lineBytes);
  }
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(QRect(target + shift, size), zoomed, QRect(QPoint(0, 0), size));
  painter.restore();
}

}  // namespace ui
