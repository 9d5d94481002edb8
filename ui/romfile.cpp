#include "ui/romfile.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <string>
#include <utility>

#include "rom/imagefile.h"
#include "ui/nativepath.h"
#include "ui/savewait.h"

namespace ui {
namespace {

// The data layer's messages quote file names in their native encoding.
QString MessageOf(const char* text) { return QFile::decodeName(text); }

// Runs one load or save and shows why it failed. The data layer words its
// own refusals; anything else that escapes is still reported, so that no
// exception ends the program with the user's edits.
template <typename Step>
bool Reporting(QWidget* parent, const RomDialogs& dialogs, const QString& verb, const QString& path, Step step) {
  try {
    return step();
  } catch (const rom::SaveCancelled&) {
    // The user's own choice: nothing to show.
  } catch (const rom::RomError& error) {
    dialogs.ShowError(parent, MessageOf(error.what()));
  } catch (const std::exception& error) {
    dialogs.ShowError(parent, verb + " " + path + ": unexpected error (" + MessageOf(error.what()) + ")");
  } catch (...) {
    dialogs.ShowError(parent, verb + " " + path + ": unexpected error");
  }
  return false;
}

}  // namespace

bool RunReporting(QWidget* parent, const RomDialogs& dialogs, const QString& verb, const QString& path,
                  const std::function<void()>& step) {
  return Reporting(parent, dialogs, verb, path, [&] {
    step();
    return true;
  });
}

std::optional<OpenedRom> LoadRomFile(QWidget* parent, const RomDialogs& dialogs, const rom::ProgramLayout& layout,
                                     QString path, rom::TablesOnDisk* onDisk) {
  if (path.isEmpty()) path = dialogs.ChooseLoad(parent);
  if (path.isEmpty()) return std::nullopt;
  std::optional<OpenedRom> opened;
  const bool done = Reporting(parent, dialogs, QStringLiteral("Cannot load"), path, [&] {
    opened = OpenedRom{path, rom::LoadRom(NativePath(path), layout)};
    if (onDisk) *onDisk = {opened->rom.image, rom::EntriesOf(opened->rom.tables)};
    return true;
  });
  if (!done) return std::nullopt;
  if (dialogs.RememberImage) dialogs.RememberImage(path);
  return opened;
}

std::optional<SavedRom> SaveRomFile(QWidget* parent, const RomDialogs& dialogs, const rom::ProgramLayout& layout,
                                    const std::vector<rom::Bytes>& tables, QString path, rom::SaveContext* context) {
  if (path.isEmpty()) path = dialogs.ChooseSave(parent);
  if (path.isEmpty()) return std::nullopt;
  // The user's yes holds for this save only.
  rom::SaveContext saving = context ? *context : rom::SaveContext{};
  saving.splitNames = false;
  SaveWait wait(parent, QFileInfo(path).fileName());
  saving.whileLocked = [&wait] { return wait.Wait(); };
  const bool done = Reporting(parent, dialogs, QStringLiteral("Cannot save"), path, [&] {
    while (const auto question = rom::SaveTables(NativePath(path), layout, tables, saving)) {
      const QString ask = MessageOf(question->text.c_str()) + QStringLiteral(" Save anyway?");
      if (!dialogs.Confirm || !dialogs.Confirm(parent, ask)) return false;
      question->Agree(saving);
    }
    return true;
  });
  // The run's backups stay known, whatever became of this save.
  if (context) context->backups = saving.backups;
  if (!done) return std::nullopt;
  saving.whileLocked = nullptr;  // the wait ends with this save
  if (context) *context = saving;
  if (dialogs.RememberImage) dialogs.RememberImage(path);
  return SavedRom{path, std::move(saving.lastSave), std::move(saving.lastBackup)};
}

}  // namespace ui
