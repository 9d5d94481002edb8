#include "ui/screenroom.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

constexpr int kFrameAllowance = 8;  // the window frame's right and bottom edges
const QRect kNoScreen(0, 0, 1280, 1024);
// A window not framed yet: a title bar and thin borders, as most window
// managers draw them.
const QMargins kUsualFrame(4, 32, 4, 4);

// Fits each ordinary window, tool window and dialog the first time it is
// shown, and once more right after, for windows that size themselves as
// they show (message boxes do) and for a window manager that has framed
// the window meanwhile. Menus, tooltips and pop-ups place themselves.
class WindowFitter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      const Qt::WindowType type = widget->windowType();
      if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
          !widget->property(kFitted).toBool()) {
        widget->setProperty(kFitted, true);
        FitOnScreen(widget);
        QTimer::singleShot(0, widget, [widget] { FitOnScreen(widget); });
      }
    }
    return false;
  }

 private:
  static constexpr const char* kFitted = "vantoFittedOnScreen";
};

}  // namespace

QRect ScreenArea(const QWidget* window) { return window->screen() ? window->screen()->availableGeometry() : kNoScreen; }

QSize RoomOnScreen(const QWidget* window) {
  const QRect desktop = ScreenArea(window);
  const QPoint at = window->geometry().topLeft();
  return {desktop.x() + desktop.width() - at.x() - kFrameAllowance,
          desktop.y() + desktop.height() - at.y() - kFrameAllowance};
}

QRect FitInside(const QRect& frame, const QRect& area) {
  const QSize size = frame.size().boundedTo(area.size());
  const int x = std::clamp(frame.x(), area.left(), area.left() + area.width() - size.width());
  const int y = std::clamp(frame.y(), area.top(), area.top() + area.height() - size.height());
  return {QPoint(x, y), size};
}

QMargins FrameMargins(const QWidget* window) {
  if (window->windowFlags() & Qt::FramelessWindowHint) return {};
  const QRect frame = window->frameGeometry();
  const QRect client = window->geometry();
  const QMargins known(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                       frame.bottom() - client.bottom());
  return known.isNull() ? kUsualFrame : known;
}

// A window's position is its frame's top-left corner, its size the client
// area's. Once the platform window exists, the frame is placed through it,
// so that a frame the window manager has yet to draw is allowed for too.
void FitOnScreen(QWidget* window) {
  const QMargins frame = FrameMargins(window);
  const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
  const QRect designed(window->pos(), window->size() + frameSize);
  const QRect fitted = FitInside(designed, ScreenArea(window));
  if (fitted.size() != designed.size()) window->resize(fitted.size() - frameSize);
  if (fitted.topLeft() == designed.topLeft()) return;
  if (QWindow* platform = window->windowHandle())
    platform->setFramePosition(fitted.topLeft());
  else
    window->move(fitted.topLeft());
}

void KeepWindowsOnScreen() { qApp->installEventFilter(new WindowFitter(qApp)); }

}  // namespace ui
