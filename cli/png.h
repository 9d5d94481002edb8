// Pictures written as PNG files, pixel for pixel as the editors show them.
#pragma once

#include <string>

#include "rom/canvas.h"

class QImage;

namespace cli {

// Writes the canvas, each pixel enlarged to zoom x zoom pixels (no
// smoothing), as rom::WriteOutputFile writes a file, replacing one there.
// Throws rom::RomError when the file cannot be written, std::bad_alloc when
// the picture does not fit in memory.
void WritePng(const rom::PixelCanvas& canvas, const std::string& path, int zoom = 1);
void WritePng(const QImage& image, const std::string& path);

}  // namespace cli
