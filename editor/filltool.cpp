/*
 * Turns a click into one edit of the document: a plain click floods outward from the clicked cell,
 * a Shift+click replaces matching cells. Both collect all their writes from the table as it stands
 * before handing them over, and nothing is kept between clicks.
 */
#include "editor/filltool.h"

#include <vector>

#include "rom/cellsearch.h"

namespace editor {

namespace {

QString CellsName(const char* verb, std::size_t changed) {
  // One changed cell gives "Fill 1 Cell"; zero takes the plural, as several do.
  return QStringLiteral("%1 %2 %3").arg(QLatin1String(verb)).arg(changed).arg(changed == 1 ? "Cell" : "Cells");
}

QString FillName(std::size_t changed) { return CellsName("Fill", changed); }
QString ReplaceName(std::size_t changed) { return CellsName("Replace", changed); }

// The writes that give every cell of `window` inside `area` holding `word`
// the stamp's entry, tiled from `anchor`.
std::vector<rom::EntryWrite> ReplaceIn(const ToolTarget& target, const rom::EntryGrid& window,
                                       const rom::CellRect& area, std::uint16_t word, const rom::Stamp& stamp,
                                       rom::GridCell anchor) {
  const std::vector<rom::GridCell> cells = rom::CellsHolding(target.document().table(), window, area, word);
  return rom::TileCells(stamp, window, cells, anchor);
}

}  // namespace

// Names only the cell under the pointer, not the region a fill would reach; outside the editable
// area it is empty, just as press ignores a click there.
ToolHover FillTool::hover(const ToolTarget& target, rom::GridCell cell) const {
  if (!target.editableArea().Contains(cell)) return {};
  return {{cell}, {}};
}

// Replacing across the table goes through every window shaped like the
// view's (all 256 blocks); with a selection, only through the selection.
void FillTool::press(ToolTarget& target, rom::GridCell cell, Qt::KeyboardModifiers modifiers) {
  const rom::CellRect area = target.editableArea();
  // The area is tested first, so a click outside it does not ask about the brush at all.
  if (!area.Contains(cell) || !target.brushReady()) return;
  const rom::EntryGrid& grid = target.grid();
  const rom::EntryTable& table = target.document().table();
  const rom::Stamp stamp = target.brush().stamp;
  if (!(modifiers & Qt::ShiftModifier)) {
    target.document().edit(FillName, rom::TileCells(stamp, grid, rom::FloodFill(table, grid, cell, area), cell));
    return;
  }
  const std::uint16_t word = table.At(grid.PositionOf(cell));
  std::vector<rom::EntryWrite> writes;
  if (target.selection()) {
    writes = ReplaceIn(target, grid, area, word, stamp, cell);
  } else {
    // Every window is searched over its full extent but tiled from the same clicked cell. With a
    // stamp two cells wide and a click in column 3, columns 3 and 5 of each window get the same
    // stamp column.
    for (const rom::EntryGrid& window : target.tableWindows()) {
      const std::vector<rom::EntryWrite> found =
          ReplaceIn(target, window, rom::CellRect::Of(window), word, stamp, cell);
      writes.insert(writes.end(), found.begin(), found.end());
    }
  }
  target.document().edit(ReplaceName, writes);
}

}  // namespace editor
