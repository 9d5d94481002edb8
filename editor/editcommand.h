// One undo step: the entry changes of one edit (a click, a fill, a paste)
// or of a whole drag stroke as its edits join it.
#pragma once

#include <QString>
#include <QUndoCommand>

#include <vector>

#include "editor/tabledocument.h"

namespace editor {

class EditCommand : public QUndoCommand {
 public:
  // `stroke` names the drag stroke the edit belongs to (0: none), and
  // `strokeName` what the step is called once a later edit joins it.
  EditCommand(TableDocument& document, const QString& name, std::vector<rom::EntryChange> changes, int stroke,
              QString strokeName);

  void undo() override;
  void redo() override;
  int id() const override;
  // Takes in a later edit of the same stroke.
  bool mergeWith(const QUndoCommand* other) override;

 private:
  TableDocument& document_;
  std::vector<rom::EntryChange> changes_;
  int stroke_;
  QString strokeName_;
};

}  // namespace editor
