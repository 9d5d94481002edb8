#include "cli/png.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <stdexcept>

namespace cli {

void WritePng(const QImage& image, const std::string& path) {
  QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
    throw std::runtime_error("Cannot write " + path + ": " + file.errorString().toStdString());
  }
}

void WritePng(const rom::PixelCanvas& canvas, const std::string& path, int zoom) {
  // The canvas's words are 0x00RRGGBB, which is what RGB32 shows.
  const QImage view(reinterpret_cast<const uchar*>(canvas.Bits()), canvas.Width(), canvas.Height(), canvas.Width() * 4,
                    QImage::Format_RGB32);
  if (zoom == 1) {
    WritePng(view, path);
    return;
  }
  WritePng(view.scaled(canvas.Width() * zoom, canvas.Height() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation),
           path);
}

}  // namespace cli
