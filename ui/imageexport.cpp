#include "ui/imageexport.h"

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

QString WritePng(const QImage& image, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
  QImageWriter writer(&file, "png");
  if (!writer.write(image)) return QStringLiteral("Cannot write %1: %2").arg(path, writer.errorString());
  if (!file.commit()) return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
  return {};
}

}  // namespace ui
