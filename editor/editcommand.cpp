/*
 * Plays one list of changes forwards or backwards through the document. The undo stack offers a
 * newly pushed command to the one before it, and edits of one stroke are folded into a single
 * step.
 */
#include "editor/editcommand.h"

#include <unordered_map>
#include <utility>

namespace editor {

namespace {

// Equal ids make the stack call mergeWith, whose cast relies on no other command type using this
// one.
constexpr int kEditCommandId = 1;

}  // namespace

EditCommand::EditCommand(TableDocument& document, const QString& name, std::vector<rom::EntryChange> changes,
                         int stroke, QString strokeName)
    : document_(document), changes_(std::move(changes)), stroke_(stroke), strokeName_(std::move(strokeName)) {
  setText(name);
}

void EditCommand::undo() { document_.setEntries(changes_, false); }

void EditCommand::redo() { document_.setEntries(changes_, true); }

int EditCommand::id() const { return kEditCommandId; }

// An entry changed again keeps its first `before`, so that undo restores
// what the stroke found.
bool EditCommand::mergeWith(const QUndoCommand* other) {
  const auto* later = static_cast<const EditCommand*>(other);
  if (stroke_ == 0 || later->stroke_ != stroke_) return false;
  std::unordered_map<std::size_t, std::size_t> known;
  // Indices, not pointers, because changes_ may move as it grows.
  for (std::size_t i = 0; i < changes_.size(); ++i) known.emplace(changes_[i].position, i);
  for (const rom::EntryChange& change : later->changes_) {
    const auto found = known.find(change.position);
    if (found == known.end()) {
      known.emplace(change.position, changes_.size());
      changes_.push_back(change);
    } else {
      // 3 to 5 and then 5 to 9 becomes 3 to 9.
      changes_[found->second].after = change.after;
    }
  }
  setText(strokeName_);
  return true;
}

}  // namespace editor
