/*
 * Moves the saving settings between QSettings and a save's context. Writing first reads what the
 * file holds now, and the backup count goes through the same clamp when it is read, compared,
 * written and applied, so an out-of-range number in the file is not passed on.
 */
#include "ui/savingsettings.h"

#include <QSettings>

#include <algorithm>

#include "rom/userfolders.h"

namespace ui {

namespace {

// The editors' settings file (see editor/editorsettings.h).
const QString kOrganisation = QStringLiteral("vanto");
const QString kApplication = QStringLiteral("editors");
const QString kBackupsKept = QStringLiteral("saving/backupsKept");
const QString kFixChecksum = QStringLiteral("saving/fixChecksum");
const QString kKeepRecovery = QStringLiteral("saving/keepRecovery");

int Clamped(int backupsKept) { return std::clamp(backupsKept, 0, kMostBackupsKept); }

}  // namespace

SavingSettings ReadSavingSettings() {
  const QSettings file(kOrganisation, kApplication);
  SavingSettings settings;
  bool isNumber = false;
  // Text that is no number converts to 0, which would mean no backups; the flag lets the default
  // stand instead. A stored 1200 reads as 999.
  const int kept = file.value(kBackupsKept, settings.backupsKept).toInt(&isNumber);
  if (isNumber) settings.backupsKept = Clamped(kept);
  settings.fixChecksum = file.value(kFixChecksum, settings.fixChecksum).toBool();
  settings.keepRecovery = file.value(kKeepRecovery, settings.keepRecovery).toBool();
  return settings;
}

void WriteSavingSettings(const SavingSettings& settings) {
  const SavingSettings now = ReadSavingSettings();
  QSettings file(kOrganisation, kApplication);
  // A setting never stored that still equals its default stays unstored.
  if (now.backupsKept != Clamped(settings.backupsKept)) file.setValue(kBackupsKept, Clamped(settings.backupsKept));
  if (now.fixChecksum != settings.fixChecksum) file.setValue(kFixChecksum, settings.fixChecksum);
  if (now.keepRecovery != settings.keepRecovery) file.setValue(kKeepRecovery, settings.keepRecovery);
}

void ApplySavingSettings(const SavingSettings& settings, rom::SaveContext& context) {
  context.backups.folder = rom::BackupsFolder();
  context.backups.keep = Clamped(settings.backupsKept);
  context.fixChecksum = settings.fixChecksum;
}

}  // namespace ui
