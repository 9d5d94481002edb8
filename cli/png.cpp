#include "cli/png.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <new>

#include "rom/outputfile.h"

namespace cli {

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
