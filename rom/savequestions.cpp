/*
 * Finds the question, if there is one, that must be answered before a save. Only one comes back at
 * a time, changed tables before hard links, so a save may need two rounds of asking and retrying.
 * Agree turns a yes into state in the SaveContext, which lets the same test pass on the next
 * attempt.
 */
#include "rom/savequestions.h"

#include <utility>
#include <vector>

#include "rom/load.h"

namespace rom {

namespace {

std::string Capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::optional<SaveQuestion> AskIfTablesChanged(ImageFileForSaving& file, const std::string& path,
                                               const ProgramLayout& layout, const TablesOnDisk& onDisk) {
  // With nothing recorded, or a record of a different image, there is nothing to compare with, so
  // no question is asked.
  if (onDisk.image.empty() || onDisk.image != file.Target()) return std::nullopt;
  std::vector<Bytes> now = EntriesOf(ReadTables(file.Image(), layout));
  if (now == onDisk.entries) return std::nullopt;
  return SaveQuestion{SaveQuestion::Kind::TablesChangedOnDisk,
                      Capitalised(layout.name) + " in " + path +
                          " has been changed since you last loaded or saved it, perhaps by another editor; "
                          "saving replaces those changes with yours.",
                      {file.Target(), std::move(now)}};
}

std::optional<SaveQuestion> AskIfOtherNames(const ImageFileForSaving& file, const std::string& path,
                                            bool splitNamesAgreed) {
  if (file.Names() <= 1 || splitNamesAgreed) return std::nullopt;
  return SaveQuestion{SaveQuestion::Kind::FileHasOtherNames,
                      path + " has " + std::to_string(file.Names()) +
                          " names (hard links); saving gives this name a new file, and the other names keep the "
                          "old image.",
                      {}};
}

}  // namespace

void SaveQuestion::Agree(SaveContext& context) const {
  // Records the tables found on disk, not the ones about to be saved: if the disk changes again
  // before the retry, the comparison fails and the question comes back.
  if (kind == Kind::TablesChangedOnDisk) context.onDisk = found;
  if (kind == Kind::FileHasOtherNames) context.splitNames = true;
}

std::optional<SaveQuestion> QuestionBeforeSaving(ImageFileForSaving& file, const std::string& path,
                                                 const ProgramLayout& layout, const SaveContext& context) {
  if (auto question = AskIfTablesChanged(file, path, layout, context.onDisk)) return question;
  return AskIfOtherNames(file, path, context.splitNames);
}

}  // namespace rom
