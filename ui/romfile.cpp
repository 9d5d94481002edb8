#include "ui/romfile.h"

#include "rom/relocate.h"

#include <QFile>

#include <string>

namespace ui {
namespace {

std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The data layer's messages quote file names in their native encoding.
QString MessageOf(const rom::RomError& error) { return QFile::decodeName(error.what()); }

}  // namespace

std::optional<rom::LoadedRom> LoadRomFile(QWidget* parent, const RomDialogs& dialogs,
                                          const rom::ProgramLayout& layout, QString path) {
  if (path.isEmpty()) path = dialogs.ChooseLoad(parent);
  if (path.isEmpty()) return std::nullopt;
  try {
    rom::LoadedRom loaded = rom::LoadRom(NativePath(path), layout);
    if (dialogs.ImageLoaded) dialogs.ImageLoaded(path);
    return loaded;
  } catch (const rom::RomError& error) {
    dialogs.ShowError(parent, MessageOf(error));
    return std::nullopt;
  }
}

bool SaveRomFile(QWidget* parent, const RomDialogs& dialogs, const rom::ProgramLayout& layout,
                 const std::vector<rom::Bytes>& tables) {
  const QString path = dialogs.ChooseSave(parent);
  if (path.isEmpty()) return false;
  try {
    rom::RelocateData(NativePath(path), layout, tables);
    return true;
  } catch (const rom::RomError& error) {
    dialogs.ShowError(parent, MessageOf(error));
    return false;
  }
}

}  // namespace ui
