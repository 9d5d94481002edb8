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

std::size_t TableDocument::putBack(const QString& name,
                                   const std::vector<std::pair<std::size_t, std::uint16_t>>& words) {
  std::vector<EntryChange> changes;
  for (const auto& [position, word] : words) {
    const std::uint16_t before = table_.At(position);
    if (before != word) changes.push_back({position, before, word});
  }
  if (changes.empty()) return 0;
  const std::size_t changed = changes.size();
  openStroke_ = 0;
  undoStack_.push(new PlaceCommand(*this, std::move(changes), 0, name));
  return changed;
}

bool TableDocument::placeAll(const rom::EntryTable& table, const QString& text) {
  std::vector<std::pair<std::size_t, std::uint16_t>> words;
  for (std::size_t position = 0; position < table_.Size() && position < table.Size(); ++position)
    words.emplace_back(position, table.At(position));
  return putBack(text, words) > 0;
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
