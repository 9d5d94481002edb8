// What the window tests share besides testsupport/ (the fake dialogs,
// scratch folders, sample images): images written into a scratch folder by
// the paths windows take, the driver that finds a window's actions and widgets by name,
// the mouse at exact pixels, and what a grid view should show.
#pragma once

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <QThread>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/editorwindow.h"
#include "editor/gridview.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/entrygrid.h"
#include "rom/entrytable.h"
#include "rom/tileentry.h"
#include "testsupport/fakedialogs.h"
#include "testsupport/filebytes.h"
#include "testsupport/imagebuilder.h"
#include "testsupport/scratchfolder.h"
#include "ui/romdialogs.h"

namespace windowtest {

// What the file at a window's path holds.
inline rom::Bytes ReadBytes(const QString& path) {
  return testsupport::ReadFile(QFile::encodeName(path).toStdString());
}

// Images in a scratch folder, named as the windows take paths.
class ImageFolder {
 public:
  QString Path(const QString& name) const {
    return QFile::decodeName(folder_.Path(QFile::encodeName(name).toStdString()).c_str());
  }
  QString Write(const QString& name, const rom::Bytes& image) const {
    const QString path = Path(name);
    testsupport::WriteFile(QFile::encodeName(path).toStdString(), image);
    return path;
  }

 private:
  testsupport::ScratchFolder folder_;
};

// A main window keeps its widgets to itself; tests reach its actions,
// menus, views and labels as a user sees them, by the object names the
// window gives them ("undoAction", "fileMenu", "mapView", "readoutLabel").
// A name that finds nothing fails the test at once.
template <typename Child>
Child* Find(const QWidget& window, const char* name) {
  Child* const child = window.findChild<Child*>(QString::fromLatin1(name));
  if (child == nullptr) throw std::logic_error(std::string("the window has nothing named ") + name);
  return child;
}

class Driver {
 public:
  explicit Driver(const QWidget& window) : window_(window) {}

  QAction* action(const char* name) const { return Find<QAction>(window_, name); }
  QMenu* menu(const char* name) const { return Find<QMenu>(window_, name); }
  QLabel* label(const char* name) const { return Find<QLabel>(window_, name); }
  editor::GridView* gridView(const char* name) const { return Find<editor::GridView>(window_, name); }

 private:
  const QWidget& window_;
};

inline Driver Drive(const QWidget& window) { return Driver(window); }

// The pointer acts on a scroll area's viewport, and so do the tests.
inline QWidget* MouseSurface(QWidget* widget) {
  auto* area = qobject_cast<QAbstractScrollArea*>(widget);
  return area ? area->viewport() : widget;
}

// Mouse events sent to the widget itself at exact pixels (QTest would move
// a press at (0, 0) to the middle, and its moves carry no buttons).
inline void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* surface = MouseSurface(widget);
  const QPointF position(at);
  QMouseEvent event(type, position, surface->mapToGlobal(position), button, held, modifiers);
  QApplication::sendEvent(surface, &event);
}

inline void Click(QWidget* widget, Qt::MouseButton button, QPoint at) {
  SendMouse(widget, QEvent::MouseButtonPress, button, button, at);
  SendMouse(widget, QEvent::MouseButtonRelease, button, Qt::NoButton, at);
}

// The pointer moved to `at` with no button held.
inline void Hover(QWidget* widget, QPoint at) { SendMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at); }

// The wheel turned by `delta` (120 a notch, positive away from the user)
// with the pointer at `at`.
inline void Wheel(QWidget* widget, QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* surface = MouseSurface(widget);
  const QPointF position(at);
  QWheelEvent wheel(position, surface->mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(surface, &wheel);
}

// The left button pressed at the first point, held through the others and
// released at the last: the pointer jumps from point to point, as in a
// fast drag.
inline void Drag(QWidget* widget, const std::vector<QPoint>& path) {
  SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, path.front());
  for (std::size_t i = 1; i < path.size(); ++i)
    SendMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, path[i]);
  SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, path.back());
}

// The left button pressed at `from`, then held with the pointer at `at`
// while events run, until `done` or `milliseconds` have passed; not let go.
inline void PressAndHoldUntil(QWidget* widget, QPoint from, QPoint at, const std::function<bool()>& done,
                              int milliseconds = 2000) {
  SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
  SendMouse(widget, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at);
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
}

// Every pixel of a canvas, row by row.
inline std::vector<std::uint32_t> AllPixels(const rom::PixelCanvas& canvas) {
  const std::size_t count = static_cast<std::size_t>(canvas.Width()) * static_cast<std::size_t>(canvas.Height());
  return {canvas.Bits(), canvas.Bits() + count};
}

// The 8 x 8 pixels of a cell of a canvas, row by row.
inline std::vector<std::uint32_t> CellPixels(const rom::PixelCanvas& canvas, rom::GridCell cell) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels.push_back(canvas.Pixel(8 * cell.column + x, 8 * cell.row + y));
  return pixels;
}

// An entry drawn apart from any window.
inline std::vector<std::uint32_t> DrawnEntry(std::uint16_t word, const rom::TilesAndPalettes& graphics) {
  rom::PixelCanvas canvas(8, 8);
  rom::DrawTileEntry(canvas, 0, 0, rom::UnpackTileEntry(word), graphics);
  return CellPixels(canvas, {0, 0});
}

// Every cell of the view shows the entry the table holds for it.
inline ::testing::AssertionResult ShowsTable(const editor::GridView& view, const rom::EntryTable& table,
                                             const rom::TilesAndPalettes& graphics) {
  const rom::EntryGrid& grid = view.grid();
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      const std::size_t position = grid.PositionOf({column, row});
      if (CellPixels(view.canvas(), {column, row}) != DrawnEntry(table.At(position), graphics))
        return ::testing::AssertionFailure()
               << "cell " << column << "," << row << " (entry " << position << ") does not show its entry";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace windowtest
