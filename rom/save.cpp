/*
 * Runs a save by handing SaveImageFile two callbacks: one checks the file and may return a
 * question, the other relocates the tables in the image and reads it back. Failures travel as
 * exceptions and questions as return values, and the record of tables and report is updated only
 * once neither has occurred.
 */
#include "rom/save.h"

#include <utility>

#include "rom/readback.h"
#include "rom/undolog.h"

namespace rom {

std::optional<SaveQuestion> SaveTables(const std::string& path, const ProgramLayout& layout,
                                       const std::vector<Bytes>& tables, SaveContext& context) {
  std::string target;
  SaveReport report;
  // Before anything is written: the checks, then the questions.
  const auto checkThenAsk = [&](ImageFileForSaving& file) {
    CheckSavableFile(file.Image(), layout);
    // Kept out here because `file` exists only inside the callback; a later save compares its own
    // target with this one.
    target = file.Target();
    return QuestionBeforeSaving(file, path, layout, context);
  };
  // In memory: the relocation, then the read-back.
  const auto relocateThenReadBack = [&](Bytes& image) {
    report = SaveTablesInImage(image, layout, tables);
    return true;
  };
  // Then the file is replaced, keeping the backup the context plans.
  if (auto question = SaveImageFile(path, context, checkThenAsk, relocateThenReadBack)) return question;
  context.onDisk = {target, tables};
  context.lastSave = std::move(report);
  return std::nullopt;
}

std::optional<SaveQuestion> SaveTables(const std::string& path, const ProgramLayout& layout,
                                       const std::vector<Bytes>& tables) {
  SaveContext context;
  return SaveTables(path, layout, tables, context);
}

SaveReport SaveTablesInImage(Bytes& image, const ProgramLayout& layout, const std::vector<Bytes>& tables) {
  const Relocation relocation = PlanRelocation(image, layout, tables);
  // Must be read before Relocate changes the image, since the read-back compares against it.
  const ContentsToKeep before = ContentsToKeepOf(image, layout);
  // Until Keep is reached, a throw from Relocate or from the read-back leaves it to `undo` to put
  // the image back.
  UndoLog undo(image);
  SaveReport report = Relocate(image, undo, layout, relocation);
  RequireReadsBackAsMeant(image, layout, tables, before);
  undo.Keep();
  return report;
}

}  // namespace rom
