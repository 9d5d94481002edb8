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

namespace {

// The picture encoded whole in memory; Qt gives a null picture, and a
// writer into memory fails, only where there is no memory for them.
// Gives an empty string, or why it could not be encoded.
QString EncodePng(const QImage& image, QByteArray& bytes) {
  if (image.isNull()) throw std::bad_alloc();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (writer.write(image)) return {};
  if (writer.error() == QImageWriter::DeviceError) throw std::bad_alloc();
  return writer.errorString();
}

}  // namespace

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  return EncodePng(image, bytes).isEmpty() ? bytes : QByteArray();
}

// Encoded first, so that writing the file fails only for what the file
// system says.
void WritePng(const QImage& image, const std::string& path) {
  QByteArray bytes;
  if (const QString why = EncodePng(image, bytes); !why.isEmpty())
    throw rom::RomError("Cannot write " + path + ": " + why.toStdString());
  rom::WriteOutputFile(
      path,
      rom::ByteView(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
      true);
}

void WritePng(const rom::PixelCanvas& canvas, const std::string& path, int zoom) {
  WritePng(ZoomedImage(canvas, zoom), path);
}

}  // namespace ui
