#include "ui/imageexport.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QPainter>

#include <new>

#include "rom/outputfile.h"
#include "ui/canvasimage.h"

namespace ui {

QImage ZoomedImage(const rom::PixelCanvas& canvas, int zoom) {
  QImage image(canvas.Width() * zoom, canvas.Height() * zoom, QImage::Format_RGB32);
  if (image.isNull()) return image;
  QPainter painter(&image);
  PaintCanvasZoomed(painter, canvas, QRect(0, 0, canvas.Width(), canvas.Height()), zoom, QPoint(0, 0));
  return image;
}

// The picture is encoded whole in memory first, so that writing the file
// fails only for what the file system says. Qt gives a null picture, and a
// writer into memory fails, only where there is no memory for them.
void WritePng(const QImage& image, const std::string& path) {
  if (image.isNull()) throw std::bad_alloc();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    if (writer.error() == QImageWriter::DeviceError) throw std::bad_alloc();
    throw rom::RomError("Cannot write " + path + ": " + writer.errorString().toStdString());
  }
  rom::WriteOutputFile(
      path,
      rom::ByteView(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
      true);
}

void WritePng(const rom::PixelCanvas& canvas, const std::string& path, int zoom) {
  WritePng(ZoomedImage(canvas, zoom), path);
}

}  // namespace ui
