#include "ui/romfile.h"

#include "rom/relocate.h"

#include <QFile>

#include <string>
#include <utility>

namespace ui {
namespace {

std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The data layer's messages quote file names in their native encoding.
QString MessageOf(const rom::RomError& error) { return QFile::decodeName(error.what()); }

}  // namespace

std::optional<OpenedRom> LoadRomFile(QWidget* parent, const RomDialogs& dialogs, const rom::ProgramLayout& layout,
                                     QString path) {
  if (path.isEmpty()) path = dialogs.ChooseLoad(parent);
  if (path.isEmpty()) return std::nullopt;
  try {
    rom::LoadedRom loaded = rom::LoadRom(NativePath(path), layout);
    if (dialogs.RememberImage) dialogs.RememberImage(path);
    return OpenedRom{path, std::move(loaded)};
  } catch (const rom::RomError& error) {
    dialogs.ShowError(parent, MessageOf(error));
    return std::nullopt;
  }
}

QString SaveRomFile(QWidget* parent, const RomDialogs& dialogs, const rom::ProgramLayout& layout,
                    const std::vector<rom::Bytes>& tables, QString path) {
  if (path.isEmpty()) path = dialogs.ChooseSave(parent);
  if (path.isEmpty()) return {};
  try {
    rom::RelocateData(NativePath(path), layout, tables);
    if (dialogs.RememberImage) dialogs.RememberImage(path);
    return path;
  } catch (const rom::RomError& error) {
    dialogs.ShowError(parent, MessageOf(error));
    return {};
  }
}

}  // namespace ui
