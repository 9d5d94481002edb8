// One undo step of placing entries: a click's cells, or a whole drag stroke
// as its placements join it.
#pragma once

#include <QUndoCommand>

#include <vector>

#include "editor/tabledocument.h"

namespace editor {

class PlaceCommand : public QUndoCommand {
 public:
  // `stroke` names the drag stroke the placement belongs to (0: none);
  // `name` the step, "Place Tile <n>" unless given.
  PlaceCommand(TableDocument& document, std::vector<EntryChange> changes, int stroke, const QString& name = {});

  void undo() override;
  void redo() override;
  int id() const override;
  // Takes in a later placement of the same stroke.
  bool mergeWith(const QUndoCommand* other) override;

 private:
  TableDocument& document_;
  std::vector<EntryChange> changes_;
  int stroke_;
};

}  // namespace editor
