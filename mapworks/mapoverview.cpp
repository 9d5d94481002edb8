/*
 * Paints the whole map at a quarter of its size each way and turns mouse positions in the panel
 * back into map pixels. Changed entries go through drawEntry into picture_; paintEvent scales that
 * picture to the panel and lays the marks over it without reading the entries again. Painting and
 * the mouse both take their scale from pictureRect, so a click asks for the place drawn under it.
 * picture_ shows nothing of a map until redrawAll or changed entries have been drawn.
 */
#include "mapworks/mapoverview.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "editor/finduses.h"
#include "rom/layout.h"
#include "rom/render.h"
#include "ui/canvasimage.h"
#include "ui/paintbox.h"

namespace mapworks {

namespace {

constexpr int kMapWidth = 8 * rom::kMapGrid.columns;  // 256
constexpr int kMapHeight = 8 * rom::kMapGrid.rows;    // 2048
constexpr int kShrink = 4;                            // map pixels a picture pixel averages, each way
const QColor kShownMark(255, 220, 64);

// The mean of a 4 x 4 square of 0x00RRGGBB pixels.
std::uint32_t Average(const rom::PixelCanvas& tile, int left, int top) {
  std::uint32_t red = 0, green = 0, blue = 0;
  for (int y = top; y < top + kShrink; ++y) {
    for (int x = left; x < left + kShrink; ++x) {
      const std::uint32_t pixel = tile.Pixel(x, y);
      red += pixel >> 16 & 0xFF;
      green += pixel >> 8 & 0xFF;
      blue += pixel & 0xFF;
    }
  }
  // Rounds down: eight pixels of 255 and eight of 0 give 2040 / 16 = 127.
  constexpr std::uint32_t kCount = kShrink * kShrink;
  return (red / kCount) << 16 | (green / kCount) << 8 | blue / kCount;
}

}  // namespace

// Keeps references to the document and the graphics, so both must outlive the panel.
MapOverview::MapOverview(const editor::TableDocument& document, const rom::TilesAndPalettes& graphics, QWidget* parent)
    : QWidget(parent), document_(document), graphics_(graphics), picture_(kMapWidth / kShrink, kMapHeight / kShrink) {
  setObjectName(QStringLiteral("mapOverview"));
  setFixedWidth(kPanelWidth);
  // Qt no longer clears the background, so paintEvent has to fill the whole panel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip(QStringLiteral("The whole map: click or drag to move the view"));
  connect(&document_, &editor::TableDocument::entriesChanged, this, &MapOverview::redrawEntries);
}

QSize MapOverview::sizeHint() const { return {kPanelWidth, picture_.Height()}; }

void MapOverview::setShownArea(const QRect& mapArea) {
  if (mapArea == shown_) return;
  shown_ = mapArea;
  update();
}

// As wide as the panel while the panel is tall enough, narrower below.
QRect MapOverview::pictureRect() const {
  // In a panel 64 wide and 400 high this gives 400 * 256 / 2048 = 50, centred 7 pixels in. At
  // least 1, because mapPixelAt divides by the picture's size.
  const int pictureWidth = std::max(1, std::min(width(), height() * kMapWidth / kMapHeight));
  const int pictureHeight = pictureWidth * kMapHeight / kMapWidth;
  return {(width() - pictureWidth) / 2, 0, pictureWidth, pictureHeight};
}

QPoint MapOverview::mapPixelAt(QPoint panelPixel) const {
  const QRect picture = pictureRect();
  const int x = (panelPixel.x() - picture.x()) * kMapWidth / picture.width();
  const int y = (panelPixel.y() - picture.y()) * kMapHeight / picture.height();
  // A drag can leave the panel while the button is down, so the result is held to the map.
  return {std::clamp(x, 0, kMapWidth - 1), std::clamp(y, 0, kMapHeight - 1)};
}

QRect MapOverview::panelRectOf(const QRect& mapArea) const {
  const QRect picture = pictureRect();
  const auto across = [&](int x) { return picture.x() + x * picture.width() / kMapWidth; };
  const auto down = [&](int y) { return picture.y() + y * picture.height() / kMapHeight; };
  // Each far edge is the scaled start of the next map pixel, less one, so neighbouring areas meet
  // without a gap: at full width, tile column 3 covers panel columns 24 / 4 = 6 to 32 / 4 - 1 = 7.
  return QRect(QPoint(across(mapArea.left()), down(mapArea.top())),
               QPoint(across(mapArea.right() + 1) - 1, down(mapArea.bottom() + 1) - 1));
}

void MapOverview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QRect picture = pictureRect();
  if (!document_.isLoaded()) {
    painter.fillRect(picture, Qt::black);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(picture, ui::CanvasImage(picture_));
  QColor found = editor::FoundTint();
  found.setAlpha(255);
  for (const std::size_t entry : marked_) {
    const int column = static_cast<int>(entry % rom::kMapGrid.columns);
    const int row = static_cast<int>(entry / rom::kMapGrid.columns);
    painter.fillRect(
        panelRectOf({rom::kTilePixels * column, rom::kTilePixels * row, rom::kTilePixels, rom::kTilePixels}), found);
  }
  if (shown_.isEmpty()) return;
  // Light around dark, so that the mark shows on any colour.
  const QRect mark = panelRectOf(shown_);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(mark.adjusted(1, 1, -1, -1));
  painter.setPen(QPen(kShownMark, 1));
  // drawRect's outline reaches one pixel past the rectangle on the right and below; the cut keeps
  // it inside the panel.
  painter.drawRect(mark.intersected(rect().adjusted(0, 0, -1, -1)));
}

void MapOverview::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && document_.isLoaded())
    emit centreRequested(mapPixelAt(ui::PixelAt(event->position())));
}

void MapOverview::mouseMoveEvent(QMouseEvent* event) {
  // A move event names no button of its own, so the held ones are tested.
  if ((event->buttons() & Qt::LeftButton) && document_.isLoaded())
    emit centreRequested(mapPixelAt(ui::PixelAt(event->position())));
}

void MapOverview::redrawAll() {
  for (std::size_t position = 0; position < rom::kMapEntries; ++position) drawEntry(position);
  update();
}

void MapOverview::setMarkedEntries(std::vector<std::size_t> entries) {
  marked_ = std::move(entries);
  update();
}

void MapOverview::redrawEntries(const std::vector<std::size_t>& positions) {
  for (const std::size_t position : positions) drawEntry(position);
  update();
}

void MapOverview::drawEntry(std::size_t position) {
  // tile_ is scratch space, overwritten by each call. Position 70 is column 6, row 2, and its four
  // quarters go to picture pixels 12 to 13 across and 4 to 5 down.
  rom::DrawTileEntry(tile_, 0, 0, rom::UnpackTileEntry(document_.table().At(position)), graphics_);
  const int column = static_cast<int>(position % rom::kMapGrid.columns);
  const int row = static_cast<int>(position / rom::kMapGrid.columns);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      picture_.SetPixel(2 * column + x, 2 * row + y, Average(tile_, kShrink * x, kShrink * y));
}

}  // namespace mapworks
