// The editing tools. A grid view hands its current tool the left button's
// press, the cells a drag moves through and the release, and asks it what
// the outline under the pointer covers; the tool makes its changes through
// the document as one undo step. Any other button picks the pressed cell's
// entry up, whatever the tool. A tool keeps only the state of the gesture
// under way.
#pragma once

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/tabledocument.h"
#include "rom/cellrect.h"
#include "rom/entrygrid.h"
#include "rom/stamp.h"
#include "rom/tileentry.h"

namespace editor {

// What the brush and the fill put down: a stamp, what placing it is called
// in the Edit menu's undo ("Place Tile 40", "Paste"), and whether the cells
// under the pointer show the stamp's tiles before a click.
struct StampBrush {
  rom::Stamp stamp;
  QString placing;
  bool previewed = false;
};

// The picker's tile: alone, or as a 2 x 2 stamp of it ("Paint 2 x 2").
// Priority is never placed.
StampBrush TileBrush(const rom::TileEntry& entry, bool paint2x2);

// What a tool acts on: one view's window onto the document, the brush of
// the moment and the view's selection.
class ToolTarget {
 public:
  virtual const rom::EntryGrid& grid() const = 0;
  virtual TableDocument& document() const = 0;
  virtual StampBrush brush() const = 0;
  // Whether the brush may be put down now; when not, the window has said
  // why.
  virtual bool brushReady() const = 0;
  virtual std::optional<rom::CellRect> selection() const = 0;
  virtual void setSelection(std::optional<rom::CellRect> selection) = 0;
  // Every window of the table shaped like the view's: the map's one, or
  // all 256 blocks.
  virtual std::vector<rom::EntryGrid> tableWindows() const = 0;

  // The cells an edit may change: the selection, or the whole grid.
  rom::CellRect editableArea() const;

 protected:
  ~ToolTarget() = default;
};

// The outline under the pointer: the cells a click would change, and the
// entries they would get when the tool shows them before the click.
struct ToolHover {
  std::vector<rom::GridCell> cells;
  std::vector<std::uint16_t> preview;  // empty, or one entry a cell
};

class Tool {
 public:
  virtual ~Tool() = default;

  virtual ToolHover hover(const ToolTarget& target, rom::GridCell cell) const = 0;
  // The left button went down on `cell` (which may lie beside the grid).
  virtual void press(ToolTarget& target, rom::GridCell cell, Qt::KeyboardModifiers modifiers) = 0;
  // The pointer moved from `from` to `to` with the button held.
  virtual void drag(ToolTarget& target, rom::GridCell from, rom::GridCell to) = 0;
  virtual void release(ToolTarget& target, rom::GridCell cell) = 0;
  // Whether a drag held beyond the view's edge scrolls the view and goes
  // on over what comes into view; the tools that put the brush down leave
  // the view where it is.
  virtual bool followsPastEdges() const { return false; }
};

}  // namespace editor
