// What a main window does with regions of cells: Edit > Cut, Copy, Paste,
// Fill Selection, Select All and Select None, Escape, the brush the views
// put down (a pasted stamp, or else the picker's tile) and the selection's
// size in the status bar.
//
// Copy puts the selection (or, where the window says so, the whole view:
// the block shown) on the system clipboard three ways: as our own MIME
// type (see rom/stampformats.h), as a PNG picture of the cells as drawn,
// and as text, rows of raw entries in hex. Paste takes our type, or else
// such text, as the brush: a stamp the Brush tool puts down until Escape
// or a tile chosen in the picker returns to the picker's tile. Paste
// clears the selection, which would hold the stamp inside it. The
// clipboard is the system's, so cells go between the two editors and
// between running copies of them.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>

#include "editor/tool.h"
#include "rom/cellrect.h"
#include "rom/stamp.h"

class QAction;
class QLabel;
class QMimeData;

namespace editor {

class EditorWindow;
class GridView;
class ToolBox;

// The clipboard's type for cells of either editor.
inline constexpr char kEntriesMimeType[] = "application/x-vanto-entries";

class RegionCommands : public QObject {
  Q_OBJECT

 public:
  // Adds the actions to the window's Edit menu and the selection's size to
  // its status bar.
  RegionCommands(EditorWindow& window, ToolBox& tools);

  // A view of the window: its selection's size shows in the status bar.
  void watch(GridView* view);
  // Without a selection, Copy, Cut and Fill Selection take the whole view.
  void setWholeViewWithoutSelection(bool whole) { wholeView_ = whole; }

  // What a left click puts down now.
  StampBrush brush() const;
  bool stampPasted() const { return pasted_.has_value(); }

  // Each says in the status bar what it did or why it did nothing, and
  // returns whether it did anything.
  bool copy();
  bool cut();
  bool paste();
  bool fillSelection();
  void selectAll();
  void selectNone();
  // Escape: no selection, no found uses, and the picker's brush again.
  void escape();
  // The picker's brush becomes the brush again.
  void dropPastedStamp();
  // X and Y on a pasted stamp: its layout mirrored and every entry's
  // mirror flag toggled.
  void flipPastedStamp(Qt::Orientation orientation);

  // The cells a stamp of the clipboard's data holds, as Paste reads them;
  // none, with why in `problem`, when it holds none.
  static std::optional<rom::Stamp> StampOf(const QMimeData* data, QString& problem);

 private:
  void createActions();
  GridView& view() const;
  // The selection, or the whole view where the window says so.
  std::optional<rom::CellRect> area() const;
  // The area, after a load; without one, says that `command` wants a
  // selection.
  std::optional<rom::CellRect> areaFor(const QString& command) const;
  // Lays the stamp over the cells from their top-left cell, as one undo
  // step named `name`; returns how many entries changed.
  std::size_t fill(const rom::CellRect& cells, const rom::Stamp& stamp, const QString& name);
  rom::Stamp stampOf(const rom::CellRect& area) const;
  void putOnClipboard(const rom::Stamp& stamp) const;
  void showSelectionSize();
  void refreshOutlines();
  void tell(const QString& message) const;

  EditorWindow& window_;
  ToolBox& tools_;
  std::optional<StampBrush> pasted_;
  bool wholeView_ = false;
  QAction* cutAction = nullptr;
  QAction* copyAction = nullptr;
  QAction* pasteAction = nullptr;
  QAction* fillSelectionAction = nullptr;
  QAction* selectAllAction = nullptr;
  QAction* selectNoneAction = nullptr;
  QAction* escapeAction = nullptr;
  QLabel* selectionLabel = nullptr;
};

}  // namespace editor
