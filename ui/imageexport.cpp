#include "ui/imageexport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include "ui/canvasimage.h"

namespace ui {

QImage ZoomedImage(const rom::PixelCanvas& canvas, int zoom) {
  QImage image(canvas.Width() * zoom, canvas.Height() * zoom, QImage::Format_RGB32);
  QPainter painter(&image);
  PaintCanvasZoomed(painter, canvas, QRect(0, 0, canvas.Width(), canvas.Height()), zoom, QPoint(0, 0));
  return image;
}

namespace {

// Empty, or why the image could not be written.
QString WritePngTo(QIODevice& device, const QImage& image) {
  QImageWriter writer(&device, "png");
  return writer.write(image) ? QString() : writer.errorString();
}

}  // namespace

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  WritePngTo(buffer, image);
  return bytes;
}

QString WritePng(const QImage& image, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
  if (const QString why = WritePngTo(file, image); !why.isEmpty())
    return QStringLiteral("Cannot write %1: %2").arg(path, why);
  if (!file.commit()) return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
  return {};
}

}  // namespace ui
