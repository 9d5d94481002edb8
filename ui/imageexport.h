// Pictures written as PNG files: exactly the canvas's colours, each pixel
// a square of zoom x zoom, nothing drawn over them.
#pragma once

#include <QImage>
#include <QString>

#include "rom/canvas.h"

namespace ui {

// The canvas magnified as the views show it.
QImage ZoomedImage(const rom::PixelCanvas& canvas, int zoom);

// The image as the bytes of a PNG file.
QByteArray PngBytes(const QImage& image);

// Replaces `path` whole with the image as a PNG file, or leaves it as it
// was. Gives an empty string, or why the file could not be written.
QString WritePng(const QImage& image, const QString& path);

}  // namespace ui
