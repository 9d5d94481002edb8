// A scrollable view of a pixel canvas magnified by a whole number from 1 to
// 8: every canvas pixel shows as a square of zoom x zoom screen pixels of
// exactly its colour. The view holds the one mapping between the pixels of
// its viewport and the canvas's, copies only what is exposed, and can draw
// a grid of cells over the canvas, never into it.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "rom/canvas.h"

class QMouseEvent;
class QPainter;
class QTimer;

namespace ui {

constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 8;
int ClampZoom(int zoom);

// Rounds toward minus infinity, so that pixels left of or above the canvas
// fall in cells -1, -2, ...
int FloorDiv(int value, int divisor);

// Whole notches of a wheel, with the parts of a notch that high-resolution
// wheels and touch pads send kept for the next event. Positive: away from
// the user.
class WheelNotches {
 public:
  int take(QPoint angleDelta);

 private:
  int remainder_ = 0;
};

class ZoomView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ZoomView(QWidget* parent = nullptr);

  // Shows the `shown` pixels at the canvas's top-left corner; the canvas
  // must outlive the view.
  void setCanvas(const rom::PixelCanvas* canvas, QSize shown);
  // The grid's cells, in canvas pixels, and how many cells make a group
  // whose borders are drawn stronger.
  void setGridCells(int cellPixels, int groupCells);
  void setGridShown(bool shown);
  bool gridShown() const { return gridShown_; }
  // Canvas pixels one press of a scroll bar's arrow moves, at any zoom.
  void setScrollStep(int canvasPixels);

  int zoom() const { return zoom_; }
  // Changes the zoom so that the canvas pixel under `anchor` (a viewport
  // pixel) stays under it as far as the scroll range allows.
  void setZoom(int zoom, QPoint anchor);
  // The same around the middle of the viewport.
  void setZoom(int zoom);

  QPoint scrollOffset() const;
  // Scrolls so that a canvas pixel stands in the middle of the viewport, as
  // far as the scroll range allows.
  void centreOn(QPoint canvasPixel);
  // The canvas pixels the viewport shows now, within the canvas.
  QRect shownCanvasRect() const;
  // The canvas pixel a viewport pixel shows, beyond the canvas too.
  QPoint canvasPixelAt(QPoint viewportPixel) const;
  // Where canvas pixels appear in the viewport.
  QRect viewportRectOf(const QRect& canvasRect) const;
  // The canvas pixels shown, magnified.
  QSize contentSize() const;
  // The widget's size showing all of the content, or as much as fits in
  // `limit` together with the scroll bars it then needs.
  QSize sizeToShow(QSize limit) const;
  QSize sizeHint() const override;

 signals:
  // Ctrl with the wheel: whole notches (positive: zoom in) at a viewport
  // pixel. The owner decides what zooms.
  void zoomNotches(int notches, QPoint anchor);
  void zoomChanged(int zoom);

 protected:
  // Repaints the canvas pixels of `canvasRect`, drawn anew.
  void updateCanvasRect(const QRect& canvasRect);
  // Drawn over the canvas and the grid, in viewport pixels.
  virtual void paintOverlay(QPainter& painter);
  // The pointer left the viewport.
  virtual void pointerLeft() {}
  // A ring just inside the canvas pixels of `canvasRect`, light around dark
  // so that it shows on any colour.
  void paintOutline(QPainter& painter, const QRect& canvasRect) const;
  // A ring of `colour` inside the canvas pixels of `canvasRect`, `inset`
  // screen pixels in (to show within an outline), one screen pixel wide up
  // to 2x and two from 3x: how changed cells are marked.
  void paintMark(QPainter& painter, const QRect& canvasRect, const QColor& colour, int inset = 0) const;
  // The canvas pixels the viewport shows now.
  QRect visibleCanvasRect() const;
  // While on, a drag whose pointer is held beyond the viewport's edge
  // scrolls the view toward it, faster the farther out it is, and each
  // step is followed by a move to the pointer's place, so that the drag
  // goes on over what comes into view. Off by default.
  void setEdgeScrolling(bool on);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void updateScrollRanges();
  void paintGrid(QPainter& painter, const QRect& exposed) const;
  void followHeldPointer(const QMouseEvent& event);
  void edgeScrollStep();

  const rom::PixelCanvas* canvas_ = nullptr;
  QSize shown_;
  int zoom_ = 1;
  int cellPixels_ = 8;
  int groupCells_ = 2;
  bool gridShown_ = false;
  int scrollStep_ = 8;
  WheelNotches zoomWheel_;
  bool edgeScrolling_ = false;
  QTimer* edgeScrollTimer_ = nullptr;
  // The pointer's last move while a button was held beyond the edge.
  QPoint heldAt_;
  Qt::MouseButtons heldButtons_;
  Qt::KeyboardModifiers heldModifiers_;
};

}  // namespace ui
