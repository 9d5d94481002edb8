#include "ui/paintbox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace ui {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
  // The owner's canvas covers the box, so erasing first would only flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize PaintBox::sizeHint() const { return minimumSize(); }

void PaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (OnPaint) {
    OnPaint(painter, event->rect());
  } else {
    painter.fillRect(event->rect(), Qt::black);
  }
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
  if (!OnMouseDown) return;
  // Floor, not round: a press in the right half of pixel 127 is still 127.
  const QPointF at = event->position();
  OnMouseDown(event->button(), static_cast<int>(std::floor(at.x())),
              static_cast<int>(std::floor(at.y())));
}

}  // namespace ui
