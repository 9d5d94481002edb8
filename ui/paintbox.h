// A surface of fixed size (its owner sets it with setFixedSize) that the
// owner paints completely, and that reports mouse presses in its own pixels.
#pragma once

#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;

namespace ui {

// The pixel a pointer position lies in. Floor, not round: a position in the
// right half of pixel 127 is still 127, and one just left of 0 is -1.
QPoint PixelAt(const QPointF& position);

class PaintBox : public QWidget {
 public:
  explicit PaintBox(QWidget* parent = nullptr);

  // Must cover every pixel of `exposed`: nothing is erased underneath.
  std::function<void(QPainter&, const QRect& exposed)> OnPaint;
  // The press only; moves and releases are of no interest to any owner.
  std::function<void(Qt::MouseButton, int x, int y)> OnMouseDown;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace ui
