// Showing a rom::PixelCanvas on screen without converting it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include "rom/canvas.h"

class QPainter;

namespace ui {

// A view of the canvas's own pixel words: no copy is made, so the image is
// valid only while the canvas lives and shows every later drawing at once.
QImage CanvasImage(rom::PixelCanvas& canvas);

// Copies `area` of the canvas 1:1 to the same place on the painter, opaque
// and unscaled; parts of `area` outside the canvas are left alone.
void PaintCanvas(QPainter& painter, const rom::PixelCanvas& canvas, const QRect& area);

// Copies the canvas pixels of `source` (clipped to the canvas) to the
// painter with the first one's top-left corner at `target`, each pixel as a
// square of `zoom` x `zoom` pixels of exactly its colour, opaque on every
// kind of surface. Only the pixels of `source` are read and written.
void PaintCanvasZoomed(QPainter& painter, const rom::PixelCanvas& canvas, const QRect& source, int zoom, QPoint target);

}  // namespace ui
