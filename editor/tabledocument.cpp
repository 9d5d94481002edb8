#include "editor/tabledocument.h"

#include <utility>

#include "editor/placecommand.h"

namespace editor {

TableDocument::TableDocument(std::size_t entries, QObject* parent) : QObject(parent), table_(entries) {}

void TableDocument::replaceTable(rom::EntryTable table) {
  table_ = std::move(table);
  loaded_ = true;
  openStroke_ = 0;
  undoStack_.clear();
  emit tableReplaced();
}

void TableDocument::beginStroke() { openStroke_ = ++strokesBegun_; }

bool TableDocument::place(const std::vector<std::size_t>& positions, std::uint16_t word) {
  std::vector<EntryChange> changes;
  for (const std::size_t position : positions) {
    const std::uint16_t before = table_.At(position);
    if (before != word) changes.push_back({position, before, word});
  }
  if (changes.empty()) return false;
  undoStack_.push(new PlaceCommand(*this, std::move(changes), openStroke_));
  return true;
}

bool TableDocument::placeAll(const rom::EntryTable& table, const QString& text) {
  std::vector<EntryChange> changes;
  for (std::size_t position = 0; position < table_.Size() && position < table.Size(); ++position) {
    const std::uint16_t before = table_.At(position);
    if (before != table.At(position)) changes.push_back({position, before, table.At(position)});
  }
  if (changes.empty()) return false;
  auto* command = new PlaceCommand(*this, std::move(changes), 0);
  command->setText(text);
  openStroke_ = 0;
  undoStack_.push(command);
  return true;
}

void TableDocument::apply(const std::vector<EntryChange>& changes, bool forward) {
  std::vector<std::size_t> positions;
  positions.reserve(changes.size());
  if (forward) {
    for (const EntryChange& change : changes) {
      table_.Set(change.position, change.after);
      positions.push_back(change.position);
    }
  } else {
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
      table_.Set(change->position, change->before);
      positions.push_back(change->position);
    }
  }
  emit entriesChanged(positions);
}

}  // namespace editor
