// How far a window may grow before it leaves the screen.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// The largest client area a top-level window may have from where it stands
// without leaving its screen's available area, its frame allowed for.
QSize RoomOnScreen(const QWidget* window);
// The available area of the window's screen.
QRect ScreenArea(const QWidget* window);

}  // namespace ui
