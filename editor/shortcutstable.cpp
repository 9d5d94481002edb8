/*
 * Collects the keyboard shortcuts of a program's windows and shows them in a table. ShortcutRows()
 * walks the menus of each window and then its remaining actions, with one RowCollector across all
 * windows, so that an action met again is skipped. The caller passes the resulting rows to
 * ShortcutsDialog::setRows(), which refills the table and fits the dialog's width to it.
 */
#include "editor/shortcutstable.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/named.h"

namespace editor {

namespace {

// Drops each "&" that is not followed by another, which removes mnemonics and halves a doubled
// one: "Cu&t" becomes "Cut" and "A && B" becomes "A & B".
QString PlainText(const QString& text) {
  QString plain = text;
  plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return plain;
}

class RowCollector {
 public:
  void addMenu(const QMenu& menu, const QString& path) {
    for (QAction* action : menu.actions()) {
      // An action that opens a submenu is not a row itself; its title extends the path of the rows
      // below it.
      if (action->menu())
        addMenu(*action->menu(), path + QStringLiteral(" > ") + PlainText(action->menu()->title()));
      else
        add(*action, path);
    }
  }

  void add(const QAction& action, const QString& where) {
    // The first place an action is met decides its path, so menus have to be added before the
    // loose actions.
    if (action.shortcuts().isEmpty() || listed_.contains(&action)) return;
    listed_.insert(&action);
    QStringList keys;
    for (const QKeySequence& key : action.shortcuts()) keys << key.toString(QKeySequence::NativeText);
    rows_.push_back({keys.join(QStringLiteral(", ")), where + QStringLiteral(" > ") + PlainText(action.text()),
                     action.statusTip()});
  }

  // Moves the rows out, so the collector is finished with after this call.
  std::vector<ShortcutRow> take() { return std::move(rows_); }

 private:
  QSet<const QAction*> listed_;
  std::vector<ShortcutRow> rows_;
};

}  // namespace

std::vector<ShortcutRow> ShortcutRows(const std::vector<const QWidget*>& windows) {
  RowCollector rows;
  for (const QWidget* window : windows) {
    if (const auto* main = qobject_cast<const QMainWindow*>(window))
      for (const QAction* entry : main->menuBar()->actions())
        if (entry->menu()) rows.addMenu(*entry->menu(), PlainText(entry->menu()->title()));
    // This search goes through all descendants and so finds the menu actions again; the collector
    // skips those already listed.
    for (const QAction* action : window->findChildren<QAction*>()) rows.add(*action, window->windowTitle());
  }
  return rows.take();
}

ShortcutsDialog::ShortcutsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("shortcutsDialog"));
  setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
  table = ui::Named(new QTableWidget(0, 3, this), "shortcutsTable");
  table->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("Command"), QStringLiteral("What it does")});
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setWordWrap(false);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role, so the button box reports it as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table);
  layout->addWidget(buttons);
  resize(720, 480);
}

void ShortcutsDialog::setRows(const std::vector<ShortcutRow>& rows) {
  // The row count comes first, because setItem() needs the cell to exist. The table owns the items
  // and deletes those they replace.
  table->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < table->rowCount(); ++row) {
    const ShortcutRow& shortcut = rows[static_cast<std::size_t>(row)];
    table->setItem(row, 0, new QTableWidgetItem(shortcut.keys));
    table->setItem(row, 1, new QTableWidgetItem(shortcut.command));
    table->setItem(row, 2, new QTableWidgetItem(shortcut.description));
  }
  table->resizeColumnsToContents();
  // Wide enough for every column where the screen allows (windows are
  // fitted to the screen as they open).
  int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
  // The columns must already have been fitted to their contents for this sum. Columns, frame and
  // scroll bar of 617 with margins of 9 on both sides give a width of 635; a total below 480 is
  // raised to 480.
  for (int column = 0; column < table->columnCount(); ++column) width += table->columnWidth(column);
  const QMargins margins = layout()->contentsMargins();
  resize(std::max(width + margins.left() + margins.right(), 480), height());
}

}  // namespace editor
