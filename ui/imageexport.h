// Pictures written as PNG files, by the editors' Export Image and by the
// command line alike: exactly the canvas's colours, each pixel a square of
// zoom x zoom, nothing drawn over them.
#pragma once

#include <QImage>

#include <string>

#include "rom/canvas.h"

namespace ui {

// The canvas magnified as the views show it (zoom 1 to 8).
QImage ZoomedImage(const rom::PixelCanvas& canvas, int zoom);

// Writes the image as a PNG file at `path` (in the system's encoding), as
// rom::WriteOutputFile writes a file, replacing one there. Throws
// rom::RomError ("Cannot write <path>: <why>") when the file cannot be
// written, std::bad_alloc when the picture does not fit in memory.
void WritePng(const QImage& image, const std::string& path);
// The canvas magnified by `zoom`, written the same way.
void WritePng(const rom::PixelCanvas& canvas, const std::string& path, int zoom = 1);

}  // namespace ui
