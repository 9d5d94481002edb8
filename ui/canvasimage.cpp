#include "ui/canvasimage.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace ui {

QImage CanvasImage(rom::PixelCanvas& canvas) {
  const qsizetype bytesPerLine = static_cast<qsizetype>(canvas.Width()) * 4;
  return QImage(reinterpret_cast<uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(), bytesPerLine,
                QImage::Format_RGB32);
}

void PaintCanvas(QPainter& painter, const rom::PixelCanvas& canvas, const QRect& area) {
  const QRect visible = area.intersected(QRect(0, 0, canvas.Width(), canvas.Height()));
  PaintCanvasZoomed(painter, canvas, visible, 1, visible.topLeft());
}

namespace {

constexpr int kMaxSquare = 8;  // the largest zoom the views offer
// The widened lines are copied out a band at a time, so the buffer stays
// small (a whole map window's worth at 1x would be 800 KiB of fresh pages,
// each a page fault, at every start) and warm in the cache.
constexpr qsizetype kBandBytes = 128 * 1024;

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

// An image of `size` over one buffer for every paint of the thread, grown
// as needed, so that a repaint allocates no pixels.
QImage ScratchImage(QSize size) {
  thread_local std::vector<std::uint32_t> scratch;
  const auto words = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
  if (scratch.size() < words) scratch.resize(words);
  return QImage(reinterpret_cast<uchar*>(scratch.data()), size.width(), size.height(),
                static_cast<qsizetype>(size.width()) * 4, QImage::Format_RGB32);
}

// The canvas lines of `band`, each widened once and repeated for the
// square's other lines, from the scratch image's top.
void WidenBand(const rom::PixelCanvas& canvas, const QRect& band, int zoom, QImage& zoomed) {
  uchar* const lines = zoomed.bits();
  const auto lineBytes = static_cast<std::size_t>(band.width() * zoom) * 4;
  const auto stride = static_cast<std::size_t>(zoomed.bytesPerLine());
  for (int y = 0; y < band.height(); ++y) {
    const std::uint32_t* from = canvas.Bits() + static_cast<std::size_t>(band.top() + y) * canvas.Width() + band.left();
    uchar* const line = lines + static_cast<std::size_t>(y * zoom) * stride;
    WidenLine(from, band.width(), zoom, reinterpret_cast<std::uint32_t*>(line),
              std::make_integer_sequence<int, kMaxSquare>());
    for (int copy = 1; copy < zoom; ++copy) std::memcpy(line + copy * stride, line, lineBytes);
  }
}

}  // namespace

// The canvas words leave the top byte zero, which a surface that keeps alpha
// would show as transparent; the copy sets it, so that a plain opaque copy
// gives exactly the canvas's colours.
void PaintCanvasZoomed(QPainter& painter, const rom::PixelCanvas& canvas, const QRect& source, int zoom,
                       QPoint target) {
  const QRect area = source.intersected(QRect(0, 0, canvas.Width(), canvas.Height()));
  if (area.isEmpty() || zoom < 1 || zoom > kMaxSquare) return;
  const QPoint shift = (area.topLeft() - source.topLeft()) * zoom;
  const qsizetype squareLineBytes = qsizetype{area.width()} * zoom * zoom * 4;
  const int bandLines = static_cast<int>(std::clamp<qsizetype>(kBandBytes / squareLineBytes, 1, area.height()));
  QImage zoomed = ScratchImage(QSize(area.width(), bandLines) * zoom);
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  for (int top = area.top(); top <= area.bottom(); top += bandLines) {
    const QRect band(area.left(), top, area.width(), std::min(bandLines, area.bottom() + 1 - top));
    WidenBand(canvas, band, zoom, zoomed);
    const QSize size = band.size() * zoom;
    const QPoint at = target + shift + QPoint(0, (top - area.top()) * zoom);
    painter.drawImage(QRect(at, size), zoomed, QRect(QPoint(0, 0), size));
  }
  painter.restore();
}

}  // namespace ui
