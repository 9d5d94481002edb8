/*
 * Draws a magnified canvas in a scroll area and turns wheel, zoom and drag input into scroll bar
 * values. The scroll bars hold the only scroll position; together with zoom_ they define the
 * mapping that painting, anchoring and the canvas rectangles share. Since the bars clamp to their
 * range, a change of zoom, canvas or viewport size has to go through updateScrollRanges before new
 * positions are set. Painting goes from the surroundings to the canvas, then the grid, then the
 * subclass's overlay.
 */
#include "ui/zoomview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "ui/canvasimage.h"

namespace ui {

namespace {

constexpr int kNotch = 120;  // angle delta of one wheel notch
// A drag held beyond the edge scrolls every this many milliseconds, by the
// pointer's distance from the edge in screen pixels within these bounds.
constexpr int kEdgeScrollMilliseconds = 30;
constexpr int kEdgeScrollLeast = 4;
constexpr int kEdgeScrollMost = 64;
// Lines between cells and, stronger, between groups of cells: light enough
// to leave the tiles readable, with enough contrast on dark and light art.
const QColor kCellLine(255, 255, 255, 80);
const QColor kGroupLine(255, 255, 255, 160);

// Rounds toward plus infinity by negating twice: 17 by 8 becomes -FloorDiv(-17, 8) = -(-3) = 3.
int CeilDiv(int value, int divisor) { return -FloorDiv(-value, divisor); }

}  // namespace

int ClampZoom(int zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

int FloorDiv(int value, int divisor) {
  const int quotient = value / divisor;
  // Division truncates toward zero and the remainder takes the dividend's sign, so a negative
  // remainder marks a quotient rounded up: -1 by 8 gives 0 with remainder -1, hence -1. This holds
  // for positive divisors only.
  return value % divisor < 0 ? quotient - 1 : quotient;
}

// Only the axis that moved farther counts, the vertical one on a tie.
int WheelNotches::take(QPoint angleDelta) {
  const int delta = std::abs(angleDelta.x()) > std::abs(angleDelta.y()) ? angleDelta.x() : angleDelta.y();
  remainder_ += delta;
  // Truncation leaves the remainder its sign, so turning back cancels a part notch: deltas of 50,
  // 50 and 50 give 0, 0 and 1 notches and leave 30, which a delta of -30 clears.
  const int notches = remainder_ / kNotch;
  remainder_ -= notches * kNotch;
  return notches;
}

ZoomView::ZoomView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // Every exposed pixel is painted, so erasing first would only flicker.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  updateScrollRanges();
}

void ZoomView::setCanvas(const rom::PixelCanvas* canvas, QSize shown) {
  // Only the pointer is kept. With a null canvas the shown area is painted black.
  canvas_ = canvas;
  shown_ = shown;
  updateScrollRanges();
  viewport()->update();
}

void ZoomView::setGridCells(int cellPixels, int groupCells) {
  // Painting the grid divides by both numbers, so neither may be 0 while the grid is shown.
  cellPixels_ = cellPixels;
  groupCells_ = groupCells;
  viewport()->update();
}

void ZoomView::setGridShown(bool shown) {
  if (shown == gridShown_) return;
  gridShown_ = shown;
  viewport()->update();
}

void ZoomView::setScrollStep(int canvasPixels) {
  scrollStep_ = canvasPixels;
  updateScrollRanges();
}

// The anchor's canvas pixel keeps its place, and so does the anchor's place
// inside that pixel's square, in proportion; the scroll bars clamp what
// would lie beyond the content.
void ZoomView::setZoom(int zoom, QPoint anchor) {
  const int next = ClampZoom(zoom);
  // No signal goes out for an unchanged zoom, so an owner may set the zoom again from zoomChanged
  // without looping.
  if (next == zoom_) return;
  // Needs zoom_ to hold the old zoom still. From 2x to 4x, content pixel 7 lies in canvas pixel 3,
  // one screen pixel in, and goes to 3 * 4 + 1 * 4 / 2 = 14.
  const auto keep = [&](int contentPixel) {
    const int pixel = FloorDiv(contentPixel, zoom_);
    return pixel * next + (contentPixel - pixel * zoom_) * next / zoom_;
  };
  const QPoint content = scrollOffset() + anchor;
  const QPoint kept(keep(content.x()), keep(content.y()));
  zoom_ = next;
  // The ranges come before the values: when zooming in, the old maximum would cut the new position
  // short. Setting them can itself move the bars, which is why the old offset was read earlier.
  updateScrollRanges();
  horizontalScrollBar()->setValue(kept.x() - anchor.x());
  verticalScrollBar()->setValue(kept.y() - anchor.y());
  viewport()->update();
  emit zoomChanged(zoom_);
}

void ZoomView::setZoom(int zoom) { setZoom(zoom, viewport()->rect().center()); }

QPoint ZoomView::scrollOffset() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

void ZoomView::centreOn(QPoint canvasPixel) {
  // Half a square is added to aim at the pixel's middle: at 8x, pixel 10 covers 80 to 87 and 84 is
  // centred.
  const QPoint middle = canvasPixel * zoom_ + QPoint(zoom_ / 2, zoom_ / 2) - viewport()->rect().center();
  horizontalScrollBar()->setValue(middle.x());
  verticalScrollBar()->setValue(middle.y());
}

QRect ZoomView::shownCanvasRect() const {
  const QRect port = viewport()->rect();
  // QRect's bottom right corner is its last pixel, not one past it, so canvas pixels only partly
  // in view are included.
  return QRect(canvasPixelAt(port.topLeft()), canvasPixelAt(port.bottomRight()))
      .intersected(QRect(QPoint(0, 0), shown_));
}

QPoint ZoomView::canvasPixelAt(QPoint viewportPixel) const {
  const QPoint content = viewportPixel + scrollOffset();
  return {FloorDiv(content.x(), zoom_), FloorDiv(content.y(), zoom_)};
}

QRect ZoomView::viewportRectOf(const QRect& canvasRect) const {
  return {canvasRect.topLeft() * zoom_ - scrollOffset(), canvasRect.size() * zoom_};
}

QSize ZoomView::contentSize() const { return shown_ * zoom_; }

QSize ZoomView::sizeToShow(QSize limit) const {
  const int frame = 2 * frameWidth();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QSize whole = contentSize() + QSize(frame, frame);
  const bool mayH = horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
  const bool mayV = verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
  bool needH = mayH && whole.width() > limit.width();
  bool needV = mayV && whole.height() > limit.height();
  // A bar along one side takes room from the other.
  needV = needV || (mayV && needH && whole.height() + bar > limit.height());
  // Uses needV as just updated. With a bar of 16 and a limit of 200 x 100, content of 190 x 120
  // needs the vertical bar, and 190 + 16 > 200 then calls for the horizontal one too. No third
  // pass is needed: this line can only add a bar when needV is already set.
  needH = needH || (mayH && needV && whole.width() + bar > limit.width());
  return QSize(whole.width() + (needV ? bar : 0), whole.height() + (needH ? bar : 0)).boundedTo(limit);
}

QSize ZoomView::sizeHint() const { return contentSize() + QSize(2 * frameWidth(), 2 * frameWidth()); }

void ZoomView::updateCanvasRect(const QRect& canvasRect) { viewport()->update(viewportRectOf(canvasRect)); }

void ZoomView::paintOverlay(QPainter&) {}

void ZoomView::paintOutline(QPainter& painter, const QRect& canvasRect) const {
  const QRect area = viewportRectOf(canvasRect);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 1));
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the size is cut
  // by one to stay inside the area.
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(area.adjusted(1, 1, -2, -2));
  painter.restore();
}

void ZoomView::paintMark(QPainter& painter, const QRect& canvasRect, const QColor& colour, int inset) const {
  const QRect area = viewportRectOf(canvasRect).adjusted(inset, inset, -inset, -inset);
  const int width = zoom_ >= 3 ? 2 : 1;
  painter.fillRect(QRect(area.left(), area.top(), area.width(), width), colour);
  // bottom() is the last row inside the area: with bottom 15 and width 2 the bar starts at 14 and
  // covers 14 and 15.
  painter.fillRect(QRect(area.left(), area.bottom() - width + 1, area.width(), width), colour);
  painter.fillRect(QRect(area.left(), area.top(), width, area.height()), colour);
  painter.fillRect(QRect(area.right() - width + 1, area.top(), width, area.height()), colour);
}

QRect ZoomView::visibleCanvasRect() const {
  const QRect shown(QPoint(0, 0), shown_);
  return QRect(canvasPixelAt(QPoint(0, 0)), canvasPixelAt(viewport()->rect().bottomRight())).intersected(shown);
}

void ZoomView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect exposed = event->rect();
  const QRect shownArea = viewportRectOf(QRect(QPoint(0, 0), shown_));
  // Where the viewport is larger than the canvas it shows the window behind.
  for (const QRect& beside : QRegion(exposed).subtracted(shownArea)) painter.fillRect(beside, palette().window());
  const QRect visible = exposed.intersected(shownArea);
  if (!visible.isEmpty()) {
    if (canvas_) {
      const QRect source(canvasPixelAt(visible.topLeft()), canvasPixelAt(visible.bottomRight()));
      // The source is whole canvas pixels, so drawing starts at their own corner rather than at
      // the exposed one: unscrolled at 4x, an exposure from x = 6 starts with canvas pixel 1,
      // drawn from x = 4.
      PaintCanvasZoomed(painter, *canvas_, source, zoom_, viewportRectOf(source).topLeft());
    } else {
      painter.fillRect(visible, Qt::black);
    }
    if (gridShown_) paintGrid(painter, visible);
  }
  // Runs for every paint, even one wholly beside the canvas.
  paintOverlay(painter);
}

// Lines on the first pixel column and row of every cell but those at the
// canvas's edges; each group's first ones are stronger.
void ZoomView::paintGrid(QPainter& painter, const QRect& visible) const {
  const int step = cellPixels_ * zoom_;
  const QPoint scroll = scrollOffset();
  // A cell cut off by the canvas's edge counts: 100 pixels in cells of 8 make 13 columns, with
  // lines at 1 to 12.
  const int columns = CeilDiv(shown_.width(), cellPixels_);
  const int rows = CeilDiv(shown_.height(), cellPixels_);
  // Only lines in the exposed part are drawn. With a step of 16 and content pixels 20 to 50
  // exposed, the first is 2 and the last 3, at 32 and 48.
  const int firstColumn = std::max(1, CeilDiv(visible.left() + scroll.x(), step));
  const int lastColumn = std::min(columns - 1, FloorDiv(visible.right() + scroll.x(), step));
  for (int k = firstColumn; k <= lastColumn; ++k)
    painter.fillRect(QRect(k * step - scroll.x(), visible.top(), 1, visible.height()),
                     k % groupCells_ == 0 ? kGroupLine : kCellLine);
  const int firstRow = std::max(1, CeilDiv(visible.top() + scroll.y(), step));
  const int lastRow = std::min(rows - 1, FloorDiv(visible.bottom() + scroll.y(), step));
  for (int k = firstRow; k <= lastRow; ++k)
    painter.fillRect(QRect(visible.left(), k * step - scroll.y(), visible.width(), 1),
                     k % groupCells_ == 0 ? kGroupLine : kCellLine);
}

// Moves are looked at here, before the base class hands them to the mouse handlers, so edge
// scrolling does not depend on a subclass's handler calling the base.
bool ZoomView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) pointerLeft();
  if (event->type() == QEvent::MouseMove) followHeldPointer(static_cast<const QMouseEvent&>(*event));
  // Any button's release stops the timer; if another is still held, the next move beyond the edge
  // starts it again.
  if (event->type() == QEvent::MouseButtonRelease && edgeScrollTimer_) edgeScrollTimer_->stop();
  return QAbstractScrollArea::viewportEvent(event);
}

void ZoomView::setEdgeScrolling(bool on) {
  edgeScrolling_ = on;
  if (!on && edgeScrollTimer_) edgeScrollTimer_->stop();
}

void ZoomView::followHeldPointer(const QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  const bool beyond = edgeScrolling_ && event.buttons() != Qt::NoButton && !viewport()->rect().contains(at);
  if (!beyond) {
    if (edgeScrollTimer_) edgeScrollTimer_->stop();
    return;
  }
  heldAt_ = at;
  heldButtons_ = event.buttons();
  heldModifiers_ = event.modifiers();
  if (!edgeScrollTimer_) {
    edgeScrollTimer_ = new QTimer(this);
    edgeScrollTimer_->setInterval(kEdgeScrollMilliseconds);
    connect(edgeScrollTimer_, &QTimer::timeout, this, &ZoomView::edgeScrollStep);
  }
  // A running timer is left alone: starting it again would restart its interval, and moves
  // arriving faster than that would hold off the scrolling.
  if (!edgeScrollTimer_->isActive()) edgeScrollTimer_->start();
}

void ZoomView::edgeScrollStep() {
  const QRect inside = viewport()->rect();
  const auto step = [](int at, int first, int last) {
    // One pixel beyond the edge scrolls by 4, 30 pixels by 30 and 200 by 64; the sign gives the
    // direction.
    if (at < first) return -std::clamp(first - at, kEdgeScrollLeast, kEdgeScrollMost);
    if (at > last) return std::clamp(at - last, kEdgeScrollLeast, kEdgeScrollMost);
    return 0;
  };
  QScrollBar* across = horizontalScrollBar();
  QScrollBar* down = verticalScrollBar();
  const QPoint before(across->value(), down->value());
  across->setValue(across->value() + step(heldAt_.x(), inside.left(), inside.right()));
  down->setValue(down->value() + step(heldAt_.y(), inside.top(), inside.bottom()));
  // At the end of the range nothing new came under the pointer, so no move is sent.
  if (QPoint(across->value(), down->value()) == before) return;
  const QPointF at(heldAt_);
  // The pointer's viewport place is unchanged, but another canvas pixel now lies under it. The
  // event is handled at once and passes through viewportEvent like a real move, which stores the
  // same held state and leaves the timer running.
  QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, heldButtons_, heldModifiers_);
  QCoreApplication::sendEvent(viewport(), &move);
}

void ZoomView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRanges();
}

// Ctrl with the wheel zooms; without, the wheel scrolls, and a view with
// nothing to scroll that way leaves the wheel to the window around it.
void ZoomView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    const int notches = zoomWheel_.take(event->angleDelta());
    if (notches != 0) emit zoomNotches(notches, event->position().toPoint());
    // Accepted even when no whole notch is complete, so a part notch does not scroll the window
    // around the view.
    event->accept();
    return;
  }
  const bool sideways = std::abs(event->angleDelta().x()) > std::abs(event->angleDelta().y());
  if ((sideways ? horizontalScrollBar() : verticalScrollBar())->maximum() == 0) {
    event->ignore();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

// Content that fits without scroll bars gets none, even while bars from an
// earlier, larger content still take room.
void ZoomView::updateScrollRanges() {
  const QSize content = contentSize();
  const QSize whole = maximumViewportSize();
  // The comparison holds only if the content fits both ways. With 200 pixels in all, a bar of 16
  // still up and content of 190, the present viewport's 184 would keep a bar that is not needed.
  // Otherwise a bar that appears or goes resizes the viewport, and resizeEvent comes back here.
  const QSize port = whole.expandedTo(content) == whole ? whole : viewport()->size();
  // Content smaller than the view, or a size not set yet (-1 x -1), would make the maximum
  // negative, hence the 0.
  horizontalScrollBar()->setRange(0, std::max(0, content.width() - port.width()));
  verticalScrollBar()->setRange(0, std::max(0, content.height() - port.height()));
  horizontalScrollBar()->setPageStep(port.width());
  verticalScrollBar()->setPageStep(port.height());
  // Bar values are in screen pixels, so the step grows with the zoom: 8 canvas pixels at 3x are
  // 24.
  horizontalScrollBar()->setSingleStep(scrollStep_ * zoom_);
  verticalScrollBar()->setSingleStep(scrollStep_ * zoom_);
}

}  // namespace ui
