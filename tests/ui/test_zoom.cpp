// The grid view zoomed and scrolled, over the sample image's map: where a
// pointer pixel lands at every zoom and scroll position, zooming around the
// pointer, what the screen shows (exact colours, each canvas pixel a whole
// square), the grid and the outline of what a click would change, drawn
// over the view and never into its canvas, and repainting only what changed.
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor/brushtool.h"
#include "editor/gridview.h"
#include "editor/tabledocument.h"
#include "picker/brush.h"
#include "rom/entrygrid.h"
#include "rom/entrytable.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/render.h"
#include "rom/tileentry.h"
#include "windowtest.h"

namespace {

using windowtest::Click;
using windowtest::Hover;

// Smaller than the map at every zoom, so that both scroll bars show.
constexpr QSize kViewSize(200, 300);

// The regions a widget was asked to paint.
class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

class ZoomedGridView : public ::testing::Test {
 protected:
  ZoomedGridView() {
    const rom::LoadedRom loaded = rom::DecodeRom(testsupport::SampleImage(), rom::MapLayout());
    graphics = loaded.graphics;
    view.brushSource = [this] { return editor::TileBrush(brush.entry, brush.paint2x2); };
    view.setTool(&brushTool);
    document.replaceTable(rom::EntryTable::FromLoaded(loaded.tables));
    view.resize(kViewSize);
    view.show();
    QApplication::processEvents();
  }

  void ScrollTo(QPoint offset) {
    view.horizontalScrollBar()->setValue(offset.x());
    view.verticalScrollBar()->setValue(offset.y());
    ASSERT_EQ(view.scrollOffset(), offset) << "outside the scroll range";
  }
  // Scrolls the cell into the middle of the viewport, as far as the range
  // allows, and gives the viewport pixel at the cell's middle.
  QPoint PointOnCell(rom::GridCell cell) {
    const QRect content(cell.column * 8 * view.zoom(), cell.row * 8 * view.zoom(), 8 * view.zoom(), 8 * view.zoom());
    const QPoint middle = view.viewport()->rect().center();
    view.horizontalScrollBar()->setValue(content.center().x() - middle.x());
    view.verticalScrollBar()->setValue(content.center().y() - middle.y());
    return content.center() - view.scrollOffset();
  }
  // What the viewport shows on screen.
  QImage Screen() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // The colour the canvas gives a viewport pixel at the zoom and scroll
  // position of the moment.
  QRgb CanvasColourAt(QPoint pixel) const {
    const QPoint content = pixel + view.scrollOffset();
    return 0xFF000000u | view.canvas().Pixel(content.x() / view.zoom(), content.y() / view.zoom());
  }
  std::vector<std::uint32_t> CanvasCopy() const {
    const rom::PixelCanvas& canvas = view.canvas();
    return {canvas.Bits(), canvas.Bits() + static_cast<std::size_t>(canvas.Width()) * canvas.Height()};
  }

  rom::TilesAndPalettes graphics;
  editor::TableDocument document{rom::kMapEntries};
  editor::BrushTool brushTool;
  editor::GridView view{document, graphics, rom::kMapGrid};
  picker::Brush brush{{false, true, false, 5, 40}, false};
};

TEST_F(ZoomedGridView, PointerPixelsBecomeCellsAtEveryZoomAndScrollPosition) {
  struct Case {
    int zoom;
    QPoint scroll;
    QPoint pointer;
    rom::GridCell cell;
  };
  const Case cases[] = {
      {1, {0, 0}, {0, 0}, {0, 0}},
      {1, {0, 0}, {7, 7}, {0, 0}},
      {1, {0, 0}, {8, 0}, {1, 0}},
      {1, {50, 1000}, {5, 7}, {6, 125}},
      {2, {0, 0}, {15, 15}, {0, 0}},
      {2, {0, 0}, {16, 0}, {1, 0}},
      {2, {1, 3}, {14, 12}, {0, 0}},
      {2, {1, 3}, {15, 13}, {1, 1}},
      {3, {5, 100}, {0, 0}, {0, 4}},
      {3, {5, 100}, {19, 20}, {1, 5}},
      {5, {0, 0}, {-1, -1}, {-1, -1}},
      {5, {300, 9000}, {39, 39}, {8, 225}},
      {8, {100, 5000}, {27, 119}, {1, 79}},
      {8, {1600, 15000}, {63, 64}, {25, 235}},
      {8, {1600, 15000}, {64, 63}, {26, 235}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << "x scrolled to " << c.scroll.x() << "," << c.scroll.y() << " at "
                                    << c.pointer.x() << "," << c.pointer.y());
    view.setZoom(c.zoom);
    ScrollTo(c.scroll);
    EXPECT_EQ(view.cellUnder(c.pointer), c.cell);
    // A click there places on that cell, and only there.
    const rom::EntryTable before = document.table();
    Click(&view, Qt::LeftButton, c.pointer);
    rom::EntryTable expected = before;
    if (view.grid().Contains(c.cell)) expected.Set(view.grid().PositionOf(c.cell), rom::PackTileEntryWord(brush.entry));
    EXPECT_TRUE(document.table() == expected);
    if (document.undoStack()->canUndo()) document.undoStack()->undo();
  }
}

// The canvas pixel under the pointer stays under it while the scroll range
// allows; beyond, the view scrolls as far as it can.
TEST_F(ZoomedGridView, ZoomingKeepsThePixelUnderThePointer) {
  struct Case {
    int from;
    int to;
    QPoint scroll;
    QPoint pointer;
  };
  const Case cases[] = {
      {1, 2, {0, 0}, {100, 100}},    {2, 8, {40, 300}, {150, 200}}, {8, 3, {1000, 9000}, {10, 250}},
      {3, 1, {300, 2000}, {90, 40}}, {1, 8, {0, 1700}, {170, 270}}, {4, 5, {13, 77}, {3, 5}},
      {7, 6, {500, 4000}, {179, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << "x to " << c.to << "x");
    view.setZoom(c.from);
    ScrollTo(c.scroll);
    const QPoint pixel = view.canvasPixelAt(c.pointer);
    const rom::GridCell cell = view.cellUnder(c.pointer);
    view.setZoom(c.to, c.pointer);
    EXPECT_EQ(view.zoom(), c.to);
    EXPECT_EQ(view.canvasPixelAt(c.pointer), pixel);
    EXPECT_EQ(view.cellUnder(c.pointer), cell);
  }

  view.setZoom(8);
  ScrollTo({1800, 16000});
  view.setZoom(1, {100, 100});
  EXPECT_EQ(view.scrollOffset(), QPoint(view.horizontalScrollBar()->maximum(), view.verticalScrollBar()->maximum()));
  EXPECT_EQ(view.verticalScrollBar()->maximum(), 2048 - view.viewport()->height());
  view.setZoom(20);
  EXPECT_EQ(view.zoom(), 8) << "whole steps from 1x to 8x";
  view.setZoom(0);
  EXPECT_EQ(view.zoom(), 1);
}

// Every screen pixel has exactly the colour of the canvas pixel it
// magnifies, whatever the zoom and the scroll position.
TEST_F(ZoomedGridView, ShowsExactColoursInWholeSquares) {
  struct Case {
    int zoom;
    QPoint scroll;
  };
  for (const Case& c : {Case{1, {0, 0}}, Case{1, {40, 999}}, Case{3, {7, 2222}}, Case{8, {1861, 16001}}}) {
    SCOPED_TRACE(testing::Message() << c.zoom << "x");
    view.setZoom(c.zoom);
    ScrollTo(c.scroll);
    const QImage shown = Screen();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) ASSERT_EQ(shown.pixel(x, y), CanvasColourAt({x, y})) << x << "," << y;
  }
}

TEST_F(ZoomedGridView, TheOutlineShowsTheCellsALeftClickWouldChange) {
  struct Case {
    bool paint2x2;
    rom::GridCell pointer;
    std::vector<rom::GridCell> outlined;
  };
  const Case cases[] = {
      {false, {3, 10}, {{3, 10}}},
      {true, {3, 10}, {{3, 10}, {4, 10}, {3, 11}, {4, 11}}},
      {true, {31, 10}, {{31, 10}, {31, 11}}},
      {true, {5, 255}, {{5, 255}, {6, 255}}},
      {true, {31, 255}, {{31, 255}}},
  };
  view.setZoom(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointer.column << "," << c.pointer.row << (c.paint2x2 ? " 2 x 2" : ""));
    brush.paint2x2 = c.paint2x2;
    const QPoint at = PointOnCell(c.pointer);
    Hover(&view, at);
    EXPECT_EQ(view.outlinedCells(), c.outlined);
    ASSERT_EQ(view.hoveredEntry(), view.grid().PositionOf(c.pointer));
    const rom::EntryTable before = document.table();
    Click(&view, Qt::LeftButton, at);
    std::vector<rom::GridCell> changed;
    for (std::size_t n = 0; n < before.Size(); ++n)
      if (document.table().At(n) != before.At(n)) changed.push_back(*view.grid().CellOf(n));
    EXPECT_EQ(changed, c.outlined) << "outlined row by row, as the table holds them";
    document.undoStack()->undo();
  }
  // Off the grid and after the pointer left, nothing is outlined.
  brush.paint2x2 = false;
  view.setZoom(1);
  ScrollTo({0, 0});
  Hover(&view, {-1, 4});
  EXPECT_TRUE(view.outlinedCells().empty());
  EXPECT_FALSE(view.hoveredEntry());
  Hover(&view, {4, 4});
  EXPECT_EQ(view.outlinedCells().size(), 1u);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view.viewport(), &leave);
  EXPECT_TRUE(view.outlinedCells().empty());
}

TEST_F(ZoomedGridView, NothingIsOutlinedBeforeALoad) {
  editor::TableDocument empty(rom::kMapEntries);
  editor::GridView fresh(empty, graphics, rom::kMapGrid);
  fresh.brushSource = [this] { return editor::TileBrush(brush.entry, brush.paint2x2); };
  fresh.setTool(&brushTool);
  Hover(&fresh, {12, 12});
  EXPECT_TRUE(fresh.outlinedCells().empty());
  EXPECT_FALSE(fresh.hoveredEntry());
}

// The grid and the outline change what the screen shows, never the canvas
// (and so never the pictures exported from the table).
TEST_F(ZoomedGridView, GridAndOutlineStayOverTheCanvas) {
  view.setZoom(3);
  ScrollTo({30, 600});
  brush.paint2x2 = true;
  const std::vector<std::uint32_t> canvas = CanvasCopy();
  view.setGridShown(true);
  Hover(&view, {50, 50});
  ASSERT_EQ(view.outlinedCells().size(), 4u);
  const QImage shown = Screen();
  EXPECT_EQ(CanvasCopy(), canvas);
  EXPECT_TRUE(windowtest::ShowsTable(view, document.table(), graphics));

  // Cell borders lie where content x or y is a multiple of 24 (8 pixels at
  // 3x); the outline on the border of the cells it rings.
  QRect outline;
  for (const rom::GridCell cell : view.outlinedCells())
    outline |= view.viewportRectOf({8 * cell.column, 8 * cell.row, 8, 8});
  int onLines = 0, differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QPoint content = QPoint(x, y) + view.scrollOffset();
      const bool onLine = content.x() % 24 == 0 || content.y() % 24 == 0;
      const bool onOutline = outline.contains(x, y) && !outline.adjusted(2, 2, -2, -2).contains(x, y);
      if (onLine || onOutline) {
        ++onLines;
        differing += shown.pixel(x, y) != CanvasColourAt({x, y});
      } else {
        ASSERT_EQ(shown.pixel(x, y), CanvasColourAt({x, y})) << x << "," << y;
      }
    }
  }
  EXPECT_GT(differing, onLines * 9 / 10) << "the lines are drawn";

  view.setGridShown(false);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view.viewport(), &leave);
  const QImage plain = Screen();
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) ASSERT_EQ(plain.pixel(x, y), CanvasColourAt({x, y})) << x << "," << y;
}

// Moving the pointer repaints the outline's old and new cells, a placement
// the placed cell: nothing else of the view.
TEST_F(ZoomedGridView, RepaintsOnlyWhatChanged) {
  view.setZoom(4);
  ScrollTo({64, 320});
  QApplication::processEvents();
  PaintWatcher watcher(view.viewport());
  const auto cellRect = [&](rom::GridCell cell) { return view.viewportRectOf({8 * cell.column, 8 * cell.row, 8, 8}); };

  Hover(&view, cellRect({3, 12}).center());
  QApplication::processEvents();
  watcher.painted = QRegion();
  Hover(&view, cellRect({4, 12}).center());
  QApplication::processEvents();
  EXPECT_FALSE(watcher.painted.isEmpty());
  EXPECT_TRUE((QRegion(cellRect({3, 12})) + cellRect({4, 12})).contains(watcher.painted.boundingRect()));

  watcher.painted = QRegion();
  Click(&view, Qt::LeftButton, cellRect({4, 12}).center());
  QApplication::processEvents();
  EXPECT_EQ(watcher.painted.boundingRect(), cellRect({4, 12}));
}

}  // namespace
