/*
 * Keeps a list of entry changes and has the document apply it forwards or backwards. QUndoStack
 * calls redo when a command is pushed, so the constructor changes no entry itself.
 */
#include "editor/placecommand.h"

#include <algorithm>
#include <utility>

#include "rom/tileentry.h"

namespace editor {

namespace {

constexpr int kPlaceCommandId = 1;

}  // namespace

PlaceCommand::PlaceCommand(TableDocument& document, std::vector<EntryChange> changes, int stroke, const QString& name)
    : document_(document), changes_(std::move(changes)), stroke_(stroke) {
  // Without a name the first change supplies the tile number, so `changes` must not be empty then.
  setText(name.isEmpty() ? QStringLiteral("Place Tile %1").arg(rom::UnpackTileEntry(changes_.front().after).Tile)
                         : name);
}

void PlaceCommand::undo() { document_.apply(changes_, false); }

void PlaceCommand::redo() { document_.apply(changes_, true); }

int PlaceCommand::id() const { return kPlaceCommandId; }

bool PlaceCommand::mergeWith(const QUndoCommand* other) {
  // The stack offers only commands with an equal id, which this cast relies on.
  const auto* later = static_cast<const PlaceCommand*>(other);
  if (stroke_ == 0 || later->stroke_ != stroke_) return false;
  for (const EntryChange& change : later->changes_) {
    const auto known = std::find_if(changes_.begin(), changes_.end(),
                                    [&](const EntryChange& mine) { return mine.position == change.position; });
    if (known == changes_.end())
      changes_.push_back(change);
    else
      known->after = change.after;
  }
  setText(QStringLiteral("Paint Stroke"));
  return true;
}

}  // namespace editor
