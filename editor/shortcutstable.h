// The keys of a program's windows as one table, read from the actions
// themselves: whatever carries a key is listed, and nothing else is.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QTableWidget;
class QWidget;

namespace editor {

struct ShortcutRow {
  QString keys;         // every key of the action, as the menus show them
  QString command;      // "View > Zoom In"; outside the menus, the window's title first
  QString description;  // the action's status tip, where it has one
};

// The actions with keys of each window in turn: first the menu bar's menus
// in their order (submenus included), then the actions outside the menus.
// An action in more than one place is listed once.
std::vector<ShortcutRow> ShortcutRows(const std::vector<const QWidget*>& windows);

// Help > Keyboard Shortcuts: the rows in a table that the user can read
// while working in the main window.
class ShortcutsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ShortcutsDialog(QWidget* parent);

  void setRows(const std::vector<ShortcutRow>& rows);

  QTableWidget* table = nullptr;
};

}  // namespace editor
