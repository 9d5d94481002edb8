#include "rom/filesave.h"

#include <exception>
#include <new>

#include "rom/checksum.h"
#include "rom/newbackup.h"
#include "rom/wording.h"

namespace rom {

namespace {

// Runs a step on the image in memory; its reasons become the file's.
template <typename Step>
void RunRefusingAsTheFile(const Refusal& refusal, Step step) {
  try {
    step();
  } catch (const RomError& error) {
    refusal.RefuseBecause(error.what());
  }
}

// A step of the backup that fails leaves the save alone: it says why.
template <typename Step>
void BackupStep(const std::string& target, BackupOutcome& outcome, Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    outcome.problem = "Cannot back up " + target + ": there is not enough memory";
  } catch (const std::exception& error) {
    outcome.problem = error.what();
  }
}

// Puts the file's image in its place, the old file becoming the backup
// `context` plans unless this run has made one of it already.
void ReplaceKeepingBackup(const ImageFileForSaving& file, SaveContext& context) {
  const std::string& target = file.Target();
  const bool backupDue = context.backups.keep > 0 && context.backups.made.count(target) == 0;
  std::optional<NewBackup> backup;
  file.Replace([&] {
    if (!backupDue) return;
    BackupStep(target, context.lastBackup, [&] { backup.emplace(context.backups, file, MillisecondsNow()); });
  });
  if (backup) {
    BackupStep(target, context.lastBackup, [&] {
      context.lastBackup.made = backup->Finish(context.backups.keep);
      context.backups.made.insert(target);
    });
  }
}

}  // namespace

std::optional<SaveQuestion> SaveImageFile(const std::string& path, SaveContext& context, const ImageCheck& check,
                                          const ImageChange& change) {
  const Refusal refusal("Cannot save", path);
  context.lastBackup = {};
  return RefusingEveryFailure(refusal, "save it", [&]() -> std::optional<SaveQuestion> {
    ImageFileForSaving file(path, context.whileLocked);
    std::optional<SaveQuestion> question;
    RunRefusingAsTheFile(refusal, [&] { question = check(file); });
    if (question) return question;
    bool changed = false;
    RunRefusingAsTheFile(refusal, [&] { changed = change(file.Image()); });
    if (!changed) return std::nullopt;
    if (context.fixChecksum) RunRefusingAsTheFile(refusal, [&] { FixChecksum(file.Image()); });
    ReplaceKeepingBackup(file, context);
    return std::nullopt;
  });
}

}  // namespace rom
