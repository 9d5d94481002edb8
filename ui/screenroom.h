// A window's room on screen: how far it may grow before it leaves the
// screen, and every window fitted into the screen's available area as it
// opens.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// The largest client area a top-level window may have from where it stands
// without leaving its screen's available area, its frame allowed for.
QSize RoomOnScreen(const QWidget* window);
// The available area of the window's screen.
QRect ScreenArea(const QWidget* window);

// `frame` moved just enough to lie inside `area`, and shrunk only where it
// is larger than `area`: a frame that fits comes back as it was.
QRect FitInside(const QRect& frame, const QRect& area);
// The window's frame: as the window manager drew it once known, else what
// a usual title bar and border take.
QMargins FrameMargins(const QWidget* window);
// Moves and shrinks a top-level window, its frame included, just enough to
// fit its screen's available area; one that fits keeps its place and size.
void FitOnScreen(QWidget* window);
// From now on every window of the application (main windows, tool windows
// and dialogs alike) is fitted on screen as it opens.
void KeepWindowsOnScreen();

}  // namespace ui
