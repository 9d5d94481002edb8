/*
 * Holds a table of entries and turns requested writes into undoable changes. An edit goes through
 * changesFor(), which drops writes that change nothing, and then commit(), which pushes a command
 * on the undo stack; setEntries() applies changes in either direction and announces the positions.
 * Until replaceTable() has run, edits do nothing and return 0.
 */
#include "editor/tabledocument.h"

#include <utility>

#include "editor/editcommand.h"

namespace editor {

TableDocument::TableDocument(std::size_t entries, QObject* parent) : QObject(parent), table_(entries) {}

void TableDocument::replaceTable(rom::EntryTable table) {
  table_ = std::move(table);
  loaded_ = true;
  openStroke_ = 0;
  // Old commands hold words and positions of the table just replaced, so undoing them would spoil
  // the new one.
  undoStack_.clear();
  emit tableReplaced();
}

void TableDocument::beginStroke(const QString& name) {
  // The counter is not reset by a load, so a later stroke never reuses the number of an earlier
  // one.
  openStroke_ = ++strokesBegun_;
  openStrokeName_ = name;
}

std::vector<rom::EntryChange> TableDocument::changesFor(const std::vector<rom::EntryWrite>& writes) const {
  std::vector<rom::EntryChange> changes;
  if (!loaded_) return changes;
  for (const rom::EntryWrite& write : writes) {
    const std::uint16_t before = table_.At(write.position);
    if (before != write.word) changes.push_back({write.position, before, write.word});
  }
  return changes;
}

void TableDocument::commit(const QString& name, std::vector<rom::EntryChange> changes) {
  // The stack takes ownership of the command and runs its redo at once, so the table is not
  // changed directly here.
  undoStack_.push(new EditCommand(*this, name, std::move(changes), openStroke_, openStrokeName_));
}

std::size_t TableDocument::edit(const QString& name, const std::vector<rom::EntryWrite>& writes) {
  std::vector<rom::EntryChange> changes = changesFor(writes);
  const std::size_t changed = changes.size();
  if (changed > 0) commit(name, std::move(changes));
  return changed;
}

std::size_t TableDocument::edit(QString (*nameFor)(std::size_t changed), const std::vector<rom::EntryWrite>& writes) {
  std::vector<rom::EntryChange> changes = changesFor(writes);
  const std::size_t changed = changes.size();
  // The name may depend on the count, so it is made only once the changes are known, and not at
  // all when there are none.
  if (changed > 0) commit(nameFor(changed), std::move(changes));
  return changed;
}

bool TableDocument::placeAll(const rom::EntryTable& table, const QString& text) {
  std::vector<rom::EntryWrite> writes;
  // Stops at the shorter table: 80 entries placed over 100 leave the last 20 alone.
  for (std::size_t position = 0; position < table_.Size() && position < table.Size(); ++position)
    writes.push_back({position, table.At(position)});
  endStroke();
  return edit(text, writes) > 0;
}

void TableDocument::setEntries(const std::vector<rom::EntryChange>& changes, bool forward) {
  std::vector<std::size_t> positions;
  positions.reserve(changes.size());
  if (forward) {
    for (const rom::EntryChange& change : changes) {
      table_.Set(change.position, change.after);
      positions.push_back(change.position);
    }
  } else {
    // Undoing runs backwards so that a position changed twice ends at its first value: after 1 to
    // 2 and 2 to 3, it returns to 2 and then to 1.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
      table_.Set(change->position, change->before);
      positions.push_back(change->position);
    }
  }
  emit entriesChanged(positions);
}

}  // namespace editor
