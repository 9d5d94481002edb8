/*
 * Leaves painting and mouse presses to the owner's two hooks, either of which may be unset.
 */
#include "ui/paintbox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace ui {

QPoint PixelAt(const QPointF& position) {
  return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
}

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
  // The owner's canvas covers the box, so erasing first would only flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// setFixedSize also sets the minimum size, so layouts are given the owner's size.
QSize PaintBox::sizeHint() const { return minimumSize(); }

void PaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (OnPaint) {
    OnPaint(painter, event->rect());
  } else {
    // Without a hook the box must still fill the area itself, because Qt does not erase an opaque
    // widget.
    painter.fillRect(event->rect(), Qt::black);
  }
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
  if (!OnMouseDown) return;
  const QPoint at = PixelAt(event->position());
  OnMouseDown(event->button(), at.x(), at.y());
}

}  // namespace ui
