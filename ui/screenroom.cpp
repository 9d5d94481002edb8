#include "ui/screenroom.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {

constexpr int kFrameAllowance = 8;  // the window frame's right and bottom edges
const QRect kNoScreen(0, 0, 1280, 1024);

}  // namespace

QRect ScreenArea(const QWidget* window) { return window->screen() ? window->screen()->availableGeometry() : kNoScreen; }

QSize RoomOnScreen(const QWidget* window) {
  const QRect desktop = ScreenArea(window);
  const QPoint at = window->geometry().topLeft();
  return {desktop.x() + desktop.width() - at.x() - kFrameAllowance,
          desktop.y() + desktop.height() - at.y() - kFrameAllowance};
}

}  // namespace ui
