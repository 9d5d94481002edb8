// The grid view both editors show their tables through, over a document of
// the sample image's tables: where a press lands, the 2 x 2 group and its
// clipping, picking up, drag strokes, and redrawing only what changed. The
// map is the 32 x 256 window over its table, a block the 2 x 2 window with
// stride 2 inside a larger box.
#include <QImage>
#include <QScrollBar>
#include <QSize>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/brushtool.h"
#include "editor/gridview.h"
#include "editor/tabledocument.h"
#include "picker/brush.h"
#include "rom/cellrect.h"
#include "rom/entrygrid.h"
#include "rom/entrytable.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/tileentry.h"
#include "testsupport/imagebuilder.h"
#include "windowtest.h"

namespace {

using testsupport::SampleImage;
using windowtest::Click;
using windowtest::Drag;

// The two windows the editors configure.
struct Shape {
  const char* name;
  const rom::ProgramLayout& layout;
  rom::EntryGrid grid;
  QSize box;
};

const Shape& MapShape() {
  static const Shape shape{"map", rom::MapLayout(), {0, 32, 256, 32}, {256, 2048}};
  return shape;
}

const Shape& BlockShape() {  // the second block
  static const Shape shape{"block", rom::BlockLayout(), {2308, 2, 2, 2}, {48, 48}};
  return shape;
}

class GridViewTest : public ::testing::Test {
 protected:
  // A view of `shape` over the sample image's table, loaded unless told.
  void Open(const Shape& shape, bool load = true) {
    const rom::LoadedRom loaded = rom::DecodeRom(SampleImage(), shape.layout);
    graphics = loaded.graphics;
    view.reset();
    document = std::make_unique<editor::TableDocument>(shape.layout.tables[0].entries);
    view = std::make_unique<editor::GridView>(*document, graphics, shape.grid);
    view->setFixedSize(shape.box);
    view->brushSource = [this] { return editor::TileBrush(brush.entry, brush.paint2x2); };
    view->setTool(&brushTool);
    view->pickedUp = [this](const rom::TileEntry& entry) { picked.push_back(entry); };
    picked.clear();
    if (load) document->replaceTable(rom::EntryTable::FromLoaded(loaded.tables));
  }

  const rom::EntryTable& table() const { return document->table(); }
  std::uint16_t BrushWord() const { return rom::PackTileEntryWord(brush.entry); }

  // The table as it was with `positions` holding the brush.
  rom::EntryTable WithBrushAt(rom::EntryTable table, const std::vector<std::size_t>& positions) const {
    for (const std::size_t position : positions) table.Set(position, BrushWord());
    return table;
  }

  rom::TilesAndPalettes graphics;
  editor::BrushTool brushTool;
  std::unique_ptr<editor::TableDocument> document;
  std::unique_ptr<editor::GridView> view;
  picker::Brush brush{{true, false, false, 6, 40}, false};  // tile 40, palette 6, mirrored in X
  std::vector<rom::TileEntry> picked;
};

TEST_F(GridViewTest, ALeftClickPlacesTheBrushOnTheCellUnderThePointerOnly) {
  struct Case {
    const Shape& shape;
    QPoint at;
    std::vector<std::size_t> placed;  // none: the press is beside the grid
  };
  const Case cases[] = {
      {MapShape(), {0, 0}, {0}},        {MapShape(), {7, 7}, {0}},         {MapShape(), {8, 0}, {1}},
      {MapShape(), {0, 8}, {32}},       {MapShape(), {255, 2047}, {8191}}, {BlockShape(), {0, 0}, {2308}},
      {BlockShape(), {7, 7}, {2308}},   {BlockShape(), {15, 0}, {2309}},   {BlockShape(), {0, 15}, {2310}},
      {BlockShape(), {15, 15}, {2311}}, {BlockShape(), {16, 0}, {}},       {BlockShape(), {0, 16}, {}},
      {BlockShape(), {47, 47}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shape.name << " at " << c.at.x() << "," << c.at.y());
    Open(c.shape);
    const rom::EntryTable before = table();
    Click(view.get(), Qt::LeftButton, c.at);
    EXPECT_TRUE(table() == WithBrushAt(before, c.placed));
    EXPECT_TRUE(windowtest::ShowsTable(*view, table(), graphics));
    EXPECT_EQ(document->undoStack()->count(), c.placed.empty() ? 0 : 1);
  }
}

// The group is the cell pressed, the one below, below right and right;
// whatever lies beyond the grid's last column or row is left out.
TEST_F(GridViewTest, TwoByTwoGroupsStayInsideTheGrid) {
  struct Case {
    const Shape& shape;
    rom::GridCell cell;
    std::vector<std::size_t> placed;
  };
  const Case cases[] = {
      {MapShape(), {3, 10}, {323, 355, 356, 324}},
      {MapShape(), {31, 10}, {351, 383}},    // no wrap into column 0 of the next rows
      {MapShape(), {5, 255}, {8165, 8166}},  // nothing below the last row
      {MapShape(), {31, 255}, {8191}},
      {BlockShape(), {0, 0}, {2308, 2310, 2311, 2309}},
      {BlockShape(), {1, 0}, {2309, 2311}},  // never into the next block
      {BlockShape(), {0, 1}, {2310, 2311}},
      {BlockShape(), {1, 1}, {2311}},
  };
  brush.paint2x2 = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shape.name << " cell " << c.cell.column << "," << c.cell.row);
    Open(c.shape);
    const rom::EntryTable before = table();
    Click(view.get(), Qt::LeftButton, {8 * c.cell.column + 4, 8 * c.cell.row + 4});
    EXPECT_TRUE(table() == WithBrushAt(before, c.placed));
    EXPECT_TRUE(windowtest::ShowsTable(*view, table(), graphics));
    EXPECT_EQ(document->undoStack()->count(), 1) << "a group is one step";
  }
}

TEST_F(GridViewTest, PlacingReplacesBothBytesAndNeverStoresPriority) {
  Open(MapShape());
  rom::EntryTable prioritised = table();
  prioritised.Set(0, 0xFFFF);  // every bit set, priority included
  document->replaceTable(prioritised);
  brush.entry = {false, false, true, 1, 3};  // the priority asked for is dropped
  Click(view.get(), Qt::LeftButton, {0, 0});
  EXPECT_EQ(table().At(0), 1 << 2 << 8 | 3);
}

TEST_F(GridViewTest, AnyOtherButtonPicksTheCellUpAndChangesNothing) {
  for (const Shape* shape : {&MapShape(), &BlockShape()}) {
    SCOPED_TRACE(shape->name);
    Open(*shape);
    rom::EntryTable prioritised = table();
    const std::size_t last = shape->grid.PositionOf({shape->grid.columns - 1, shape->grid.rows - 1});
    prioritised.Set(last, 0x2000 | 0x0258);  // priority, tile 600
    document->replaceTable(prioritised);
    const QPoint lastCell(8 * shape->grid.columns - 1, 8 * shape->grid.rows - 1);
    Click(view.get(), Qt::RightButton, {0, 0});
    Click(view.get(), Qt::MiddleButton, lastCell);
    Click(view.get(), Qt::RightButton, {8 * shape->grid.columns, 0});  // beside the grid
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(rom::PackTileEntryWord(picked[0]), table().At(shape->grid.origin));
    EXPECT_TRUE(picked[1].Priority) << "the view hands over the entry as it is";
    EXPECT_EQ(picked[1].Tile, 600);
    EXPECT_TRUE(table() == prioritised);
    EXPECT_EQ(document->undoStack()->count(), 0);
  }
}

// Before a load the view shows its area black, as its blank canvas is.
TEST_F(GridViewTest, NothingActsBeforeALoad) {
  for (const Shape* shape : {&MapShape(), &BlockShape()}) {
    SCOPED_TRACE(shape->name);
    Open(*shape, false);
    const QImage shown = view->viewport()->grab().toImage();
    const QRect area = view->viewportRectOf({0, 0, 8 * shape->grid.columns, 8 * shape->grid.rows});
    for (int y = area.top(); y <= std::min(area.bottom(), shown.height() - 1); ++y)
      for (int x = area.left(); x <= std::min(area.right(), shown.width() - 1); ++x)
        ASSERT_EQ(shown.pixel(x, y), 0xFF000000u) << x << "," << y;
    Click(view.get(), Qt::LeftButton, {4, 4});
    Click(view.get(), Qt::RightButton, {4, 4});
    Drag(view.get(), {{4, 4}, {12, 12}});
    EXPECT_TRUE(table() == rom::EntryTable(shape->layout.tables[0].entries));
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(document->undoStack()->count(), 0);
    for (int y = 0; y < view->canvas().Height(); ++y)
      for (int x = 0; x < view->canvas().Width(); ++x) ASSERT_EQ(view->canvas().Pixel(x, y), 0u) << x << "," << y;
  }
}

// The pointer jumps between the points, as in a fast drag: every cell on
// the line between two positions gets the brush, and the stroke is one
// step, named for a click when the press made all of its changes.
TEST_F(GridViewTest, ADragPlacesOnEveryCellThePointerEntersWithoutGaps) {
  struct Case {
    const char* what;
    const Shape& shape;
    bool paint2x2;
    std::vector<QPoint> path;
    std::vector<std::size_t> placed;
    const char* step = "Paint Stroke";
  };
  const Case cases[] = {
      {"along a row", MapShape(), false, {{4, 4}, {60, 4}}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"down a column and back up", MapShape(), false, {{12, 12}, {12, 44}, {12, 20}}, {33, 65, 97, 129, 161}},
      {"diagonally", MapShape(), false, {{4, 4}, {36, 36}}, {0, 33, 66, 99, 132}},
      {"a 2 x 2 group to the last column", MapShape(), true, {{236, 4}, {252, 4}}, {29, 30, 31, 61, 62, 63}},
      {"out of the block and back in", BlockShape(), false, {{4, 4}, {30, 4}, {30, 12}, {12, 12}}, {2308, 2309, 2311}},
      {"a 2 x 2 group across the block",
       BlockShape(),
       true,
       {{4, 4}, {12, 4}},
       {2308, 2309, 2310, 2311},
       "Place Tile 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.shape);
    brush.paint2x2 = c.paint2x2;
    const rom::EntryTable before = table();
    Drag(view.get(), c.path);
    EXPECT_TRUE(table() == WithBrushAt(before, c.placed));
    EXPECT_TRUE(windowtest::ShowsTable(*view, table(), graphics));
    ASSERT_EQ(document->undoStack()->count(), 1);
    EXPECT_EQ(document->undoStack()->text(0), c.step);
    document->undoStack()->undo();
    EXPECT_TRUE(table() == before) << "one undo takes back the whole stroke";
  }
  brush.paint2x2 = false;
}

// A burst of 200 moves along a winding path, each a few cells from the
// last: every cell on the lines joining them gets the brush, no other. While
// the button is held the platform may not merge moves (X11 would, for a
// fast or held-up drag), and afterwards it may again.
TEST_F(GridViewTest, AFastWindingDragPaintsEveryCellThePointerCrosses) {
  Open(MapShape());
  const rom::EntryTable before = table();
  std::vector<QPoint> path;
  for (int i = 0; i < 200; ++i) path.emplace_back(128 + static_cast<int>(110 * std::sin(i * 0.21)), 8 + 10 * i);
  std::set<std::size_t> crossed;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const rom::GridCell to = view->cellUnder(path[i]);
    const rom::GridCell from = i == 0 ? to : view->cellUnder(path[i - 1]);
    for (const rom::GridCell cell : rom::CellsAlong(from, to)) crossed.insert(view->grid().PositionOf(cell));
  }
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
  windowtest::SendMouse(view.get(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, path.front());
  EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
  for (const QPoint at : path) windowtest::SendMouse(view.get(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at);
  windowtest::SendMouse(view.get(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, path.back());
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
  EXPECT_TRUE(table() == WithBrushAt(before, {crossed.begin(), crossed.end()}));
  EXPECT_GT(crossed.size(), 400u) << "the path turns and crosses many cells between moves";
  EXPECT_EQ(document->undoStack()->count(), 1);
}

TEST_F(GridViewTest, OnlyTheLeftButtonDragsAndOnlyWhileHeld) {
  Open(MapShape());
  const rom::EntryTable before = table();
  windowtest::SendMouse(view.get(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {40, 40});
  windowtest::SendMouse(view.get(), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {4, 4});
  windowtest::SendMouse(view.get(), QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {60, 4});
  windowtest::SendMouse(view.get(), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {60, 4});
  EXPECT_TRUE(table() == before);
  EXPECT_EQ(picked.size(), 1u) << "picked up at the press only";
  Drag(view.get(), {{4, 4}, {12, 4}});
  windowtest::SendMouse(view.get(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {60, 4});
  EXPECT_TRUE(table() == WithBrushAt(before, {0, 1})) << "the stroke ends with the release";
}

// New graphics that the view has not drawn yet show only in cells it
// redraws: the placed ones, and at an undo the ones it restores.
// Rows of cells are drawn when they first come into view: what the view
// shows anywhere is the table as it is then, edits in rows never shown yet
// and a table replaced after a first paint included.
TEST_F(GridViewTest, RowsComeIntoViewAsTheTableIsThen) {
  Open(MapShape());
  view->show();
  const auto expectShownAsTable = [&](int scrollY) {
    view->verticalScrollBar()->setValue(scrollY);
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const rom::GridCell first = view->cellUnder({0, 0});
    for (int row = std::max(first.row, 0); row < first.row + shown.height() / 8 && row < 256; ++row) {
      for (int column = 0; column < 32; ++column) {
        const std::vector<std::uint32_t> expected =
            windowtest::DrawnEntry(table().At(view->grid().PositionOf({column, row})), graphics);
        const QPoint at = view->viewportRectOf({8 * column, 8 * row, 8, 8}).topLeft();
        if (at.y() + 8 > shown.height()) continue;
        for (int i = 0; i < 64; ++i) {
          ASSERT_EQ(shown.pixel(at.x() + i % 8, at.y() + i / 8) & 0xFFFFFFu, expected[static_cast<std::size_t>(i)])
              << "cell " << column << "," << row << " scrolled to " << scrollY;
        }
      }
    }
  };
  expectShownAsTable(0);
  // Placed far below, before that row was ever shown.
  ASSERT_EQ(document->edit(QStringLiteral("Place"), {{8000, BrushWord()}, {8001, BrushWord()}}), 2u);
  expectShownAsTable(1900);
  // A table replaced after the first paint is drawn afresh wherever shown.
  rom::EntryTable other = table();
  for (std::size_t n = 0; n < other.Size(); ++n) other.Set(n, static_cast<std::uint16_t>(n % 700));
  document->replaceTable(other);
  expectShownAsTable(1000);
  expectShownAsTable(0);
  EXPECT_EQ(windowtest::CellPixels(view->canvas(), {0, 250}), windowtest::DrawnEntry(table().At(8000), graphics));
}

TEST_F(GridViewTest, OnlyTheChangedCellsAreRedrawn) {
  Open(MapShape());
  view->canvas();  // every row drawn now, with the graphics of the load
  const rom::TilesAndPalettes drawnWith = graphics;
  for (auto& tile : graphics.sheet.tiles) std::reverse(tile.begin(), tile.end());
  for (auto& colour : graphics.palettes) colour.red = static_cast<std::uint8_t>(~colour.red);
  brush.paint2x2 = true;
  const rom::EntryTable loaded = table();
  Click(view.get(), Qt::LeftButton, {3 * 8, 10 * 8});
  const std::set<std::size_t> placed{323, 324, 355, 356};
  const auto expectRedrawn = [&](const std::set<std::size_t>& redrawn) {
    for (std::size_t n = 0; n < table().Size(); ++n) {
      const rom::GridCell cell = *view->grid().CellOf(n);
      const rom::TilesAndPalettes& expected = redrawn.count(n) ? graphics : drawnWith;
      ASSERT_EQ(windowtest::CellPixels(view->canvas(), cell), windowtest::DrawnEntry(table().At(n), expected))
          << "entry " << n;
    }
  };
  expectRedrawn(placed);
  document->undoStack()->undo();
  EXPECT_TRUE(table() == loaded);
  expectRedrawn(placed);
}

}  // namespace
