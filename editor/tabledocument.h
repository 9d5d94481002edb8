// The model an editor window edits, without any widget: its entry table and
// the undo history of the edits made to it. Views redraw from its signals.
#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "rom/entrytable.h"

namespace editor {

// One entry's edit, kept so that undo restores the entry exactly.
struct EntryChange {
  std::size_t position = 0;
  std::uint16_t before = 0;
  std::uint16_t after = 0;
};

class TableDocument : public QObject {
  Q_OBJECT

 public:
  explicit TableDocument(std::size_t entries, QObject* parent = nullptr);

  const rom::EntryTable& table() const { return table_; }
  QUndoStack* undoStack() { return &undoStack_; }
  // Set by the first load; nothing is edited before.
  bool isLoaded() const { return loaded_; }
  // Edits since the last load or save; undoing past a save counts too.
  bool isModified() const { return !undoStack_.isClean(); }

  // A load: the table is replaced whole and the history starts afresh.
  void replaceTable(rom::EntryTable table);
  // A save succeeded: the image now holds what the table holds.
  void markSaved() { undoStack_.setClean(); }

  // The placements between these two are one undo step (a drag stroke).
  void beginStroke();
  void endStroke() { openStroke_ = 0; }
  // Places `word` at every position that does not hold it yet, as one undo
  // step or as part of the open stroke's. Returns whether anything changed.
  bool place(const std::vector<std::size_t>& positions, std::uint16_t word);

  // Puts each word at its position where it differs, as one undo step
  // named `name`. Returns how many entries changed.
  std::size_t putBack(const QString& name, const std::vector<std::pair<std::size_t, std::uint16_t>>& words);

  // Makes the table hold `table`'s entries, as one undo step named `text`
  // (a backup restored, edits recovered). Returns whether anything changed.
  bool placeAll(const rom::EntryTable& table, const QString& text);

  // For the undo commands: sets every change's `after` word (forward) or,
  // last change first, its `before` word, and tells the views.
  void apply(const std::vector<EntryChange>& changes, bool forward);

 signals:
  void entriesChanged(const std::vector<std::size_t>& positions);
  void tableReplaced();

 private:
  rom::EntryTable table_;
  QUndoStack undoStack_;
  bool loaded_ = false;
  int strokesBegun_ = 0;
  int openStroke_ = 0;  // 0: none
};

}  // namespace editor
