// Showing a rom::PixelCanvas on screen without converting it.
#pragma once

#include <QImage>
#include <QRect>

#include "rom/canvas.h"

class QPainter;

namespace ui {

// A view of the canvas's own pixel words: no copy is made, so the image is
// valid only while the canvas lives and shows every later drawing at once.
QImage CanvasImage(rom::PixelCanvas& canvas);

// Copies `area` of the canvas 1:1 to the same place on the painter, opaque
// and unscaled; parts of `area` outside the canvas are left alone.
void PaintCanvas(QPainter& painter, rom::PixelCanvas& canvas, const QRect& area);

}  // namespace ui
