/*
 * Lists the backups of one image with what separates each from the table being edited, and lets
 * the user choose one to restore. The constructor builds the controls and connects them, while
 * `list` fills in the rows and the folder and has to run before there is anything to choose. The
 * dialog does not restore anything itself: it closes and emits the chosen path for its owner to
 * act on. The two saving settings are written as soon as their control changes, so closing the
 * dialog does not undo them.
 */
#include "editor/backupsdialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "rom/backups.h"
#include "rom/load.h"
#include "rom/userfolders.h"
#include "ui/nativepath.h"
#include "ui/savingsettings.h"

namespace editor {

namespace {

// The order must match the header labels and the texts each row is built from.
enum Column { kTimeColumn, kSizeColumn, kDifferenceColumn };
// The backup's path is stored under this role in the time column, where chosenBackup reads it.
constexpr int kPathRole = Qt::UserRole;

// What restoring the backup would change, or why it cannot be restored.
QString DifferenceFrom(const rom::Backup& backup, const rom::ProgramLayout& layout, const rom::EntryTable& table,
                       bool& readable) {
  // Cleared first, so that a load that throws leaves it false. The exception becomes the row's
  // text, and one unreadable backup does not stop the rest from being listed.
  readable = false;
  try {
    const rom::EntryTable held = rom::EntryTable::FromLoaded(rom::LoadRom(backup.path, layout).tables);
    readable = true;
    const std::size_t differing = rom::DifferingEntries(held, table, 0, table.Size()).size();
    if (differing == 0) return QStringLiteral("the same as now");
    return differing == 1 ? QStringLiteral("1 entry differs") : QStringLiteral("%1 entries differ").arg(differing);
  } catch (const std::exception& error) {
    return QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(error.what()));
  }
}

}  // namespace

BackupsDialog::BackupsDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Backups"));
  auto* layout = new QVBoxLayout(this);
  folderLabel = new QLabel;
  folderLabel->setObjectName(QStringLiteral("folderLabel"));
  folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  folderLabel->setWordWrap(true);
  layout->addWidget(folderLabel);
  backupList = new QTreeWidget;
  backupList->setObjectName(QStringLiteral("backupList"));
  backupList->setHeaderLabels({QStringLiteral("Made"), QStringLiteral("Size"), QStringLiteral("Compared with now")});
  backupList->setRootIsDecorated(false);
  backupList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  backupList->setMinimumWidth(520);
  layout->addWidget(backupList);

  auto* kept = new QHBoxLayout;
  kept->addWidget(new QLabel(QStringLiteral("Keep the newest")));
  keptBox = new QSpinBox;
  keptBox->setObjectName(QStringLiteral("keptBox"));
  keptBox->setRange(0, ui::kMostBackupsKept);
  // Set before the signal is connected, so that opening the dialog does not write the settings
  // back.
  keptBox->setValue(ui::ReadSavingSettings().backupsKept);
  keptBox->setSpecialValueText(QStringLiteral("0 (no backups)"));
  keptBox->setToolTip(QStringLiteral("Backups made of each image, before the first save into it in each run"));
  kept->addWidget(keptBox);
  kept->addWidget(new QLabel(QStringLiteral("backups of each image")));
  kept->addStretch();
  layout->addLayout(kept);
  connect(keptBox, &QSpinBox::valueChanged, this, [](int value) {
    // The settings are read afresh and written whole, so a change made through the other control
    // meanwhile is kept.
    ui::SavingSettings settings = ui::ReadSavingSettings();
    settings.backupsKept = value;
    ui::WriteSavingSettings(settings);
  });
  recoveryBox = new QCheckBox(QStringLiteral("Keep unsaved edits for recovery after a crash"));
  recoveryBox->setObjectName(QStringLiteral("recoveryBox"));
  recoveryBox->setChecked(ui::ReadSavingSettings().keepRecovery);
  recoveryBox->setToolTip(QString::fromStdString("In " + rom::RecoveryFolder() + ", while there are any"));
  layout->addWidget(recoveryBox);
  connect(recoveryBox, &QCheckBox::toggled, this, [](bool keep) {
    ui::SavingSettings settings = ui::ReadSavingSettings();
    settings.keepRecovery = keep;
    ui::WriteSavingSettings(settings);
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // A button with the action role neither accepts nor rejects the dialog, so closing is left to
  // the handler below.
  restoreButton = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::ActionRole);
  restoreButton->setToolTip(QStringLiteral("Makes the table what the backup holds, as an edit you can undo or save"));
  showFolderButton = buttons->addButton(QStringLiteral("Show &Folder"), QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(restoreButton, &QPushButton::clicked, this, [this] {
    // The path is copied out before the dialog closes, and the signal goes out after accept, when
    // the dialog is already hidden.
    const std::string backup = chosenBackup();
    if (backup.empty()) return;
    accept();
    emit restoreRequested(backup);
  });
  connect(showFolderButton, &QPushButton::clicked, this, [this] { emit showFolderRequested(folder_); });
  connect(backupList, &QTreeWidget::currentItemChanged, this, &BackupsDialog::refreshButtons);
  // Goes through the button's click, which does nothing while the button is disabled, so
  // double-clicking an unreadable backup has no effect.
  connect(backupList, &QTreeWidget::itemDoubleClicked, restoreButton, &QPushButton::click);
}

// Can be called again for another image or a changed table: the folder and all rows are replaced.
// Each backup is loaded in full to compare it, so the time taken grows with their number.
void BackupsDialog::list(const std::string& image, const rom::ProgramLayout& layout, const rom::EntryTable& table) {
  const std::string backupsFolder = rom::BackupsFolder();
  folder_ = ui::PathFromNative(rom::BackupFolderOf(backupsFolder, image));
  backupList->clear();
  const std::vector<rom::Backup> backups = rom::ListBackups(backupsFolder, image);
  for (const rom::Backup& backup : backups) {
    bool readable = false;
    const QString difference = DifferenceFrom(backup, layout, table, readable);
    const QString time = QLocale().toString(QDateTime::fromMSecsSinceEpoch(backup.madeAt).toLocalTime(),
                                            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto* item = new QTreeWidgetItem({time, QLocale().formattedDataSize(backup.size), difference});
    // The path is kept as its own bytes, because the text in the tooltip has been converted for
    // display and need not convert back to the same path.
    item->setData(kTimeColumn, kPathRole, QByteArray::fromStdString(backup.path));
    item->setToolTip(kTimeColumn, ui::PathFromNative(backup.path));
    // The row stays visible with its reason but is disabled, which chosenBackup takes as not
    // restorable.
    if (!readable) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    backupList->addTopLevelItem(item);
  }
  const QString imageName = QFileInfo(ui::PathFromNative(image)).fileName();
  folderLabel->setText(backups.empty()
                           ? QStringLiteral("No backups of %1 yet. They are kept in %2.").arg(imageName, folder_)
                           : QStringLiteral("Backups of %1 in %2:").arg(imageName, folder_));
  // The first row becomes current even if it is unreadable; Restore then stays disabled until
  // another is chosen.
  if (!backups.empty()) backupList->setCurrentItem(backupList->topLevelItem(0));
  // Called directly as well, since an empty list selects nothing that would trigger it and the
  // folder may have changed.
  refreshButtons();
}

// An empty result means that no row is current or that the current one could not be read.
std::string BackupsDialog::chosenBackup() const {
  const QTreeWidgetItem* item = backupList->currentItem();
  if (item == nullptr || !(item->flags() & Qt::ItemIsEnabled)) return {};
  return item->data(kTimeColumn, kPathRole).toByteArray().toStdString();
}

void BackupsDialog::refreshButtons() {
  restoreButton->setEnabled(!chosenBackup().empty());
  // The folder is looked up on disk at each refresh, so the button is off while the folder does
  // not exist.
  showFolderButton->setEnabled(QFileInfo(folder_).isDir());
}

}  // namespace editor
