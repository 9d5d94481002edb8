// The model an editor window edits, without any widget: its entry table and
// the undo history of the edits made to it. Every edit, whatever made it (a
// click, a drag stroke, a fill, a paste), is a list of entry changes that
// one undo step takes back. Views redraw from its signals.
#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "rom/entrytable.h"
#include "rom/stamp.h"

namespace editor {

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

  // The edits between these two are one undo step (a drag stroke), named
  // `name` once it holds more than its first edit.
  void beginStroke(const QString& name);
  void endStroke() { openStroke_ = 0; }
  // Sets every written entry that does not hold its word yet, as one undo
  // step named `name` ("Undo <name>") or as part of the open stroke's. Each
  // position is written at most once. Nothing happens before a load.
  // Returns how many entries changed.
  std::size_t edit(const QString& name, const std::vector<rom::EntryWrite>& writes);
  // The same with the name made from the number of entries that change,
  // e.g. "Fill 37 Cells".
  std::size_t edit(QString (*nameFor)(std::size_t changed), const std::vector<rom::EntryWrite>& writes);

  // Makes the table hold `table`'s entries, as one undo step named `text`
  // (a backup restored, edits recovered). Returns whether anything changed.
  bool placeAll(const rom::EntryTable& table, const QString& text);

  // For the undo steps: sets every change's `after` word (forward) or,
  // last change first, its `before` word, and tells the views.
  void setEntries(const std::vector<rom::EntryChange>& changes, bool forward);

 signals:
  void entriesChanged(const std::vector<std::size_t>& positions);
  void tableReplaced();

 private:
  std::vector<rom::EntryChange> changesFor(const std::vector<rom::EntryWrite>& writes) const;
  void commit(const QString& name, std::vector<rom::EntryChange> changes);

  rom::EntryTable table_;
  QUndoStack undoStack_;
  bool loaded_ = false;
  int strokesBegun_ = 0;
  int openStroke_ = 0;  // 0: none
  QString openStrokeName_;
};

}  // namespace editor
