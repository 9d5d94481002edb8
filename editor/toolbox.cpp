/*
 * Builds one checkable action per tool and puts it in both the menu and the tool bar, so the two
 * show the same state. An exclusive action group keeps one action checked, while current_ holds
 * the tool in use. A user's trigger and chooseBrush() both end in choose(), which emits toolChosen
 * only when the tool changes.
 */
#include "editor/toolbox.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "editor/brushtool.h"
#include "editor/filltool.h"
#include "editor/selecttool.h"
#include "ui/named.h"

namespace editor {

ToolBox::ToolBox(QMainWindow& window)
    : QObject(&window),
      brush_(std::make_unique<BrushTool>()),
      select_(std::make_unique<SelectTool>()),
      fill_(std::make_unique<FillTool>()),
      current_(brush_.get()) {
  toolsMenu_ = ui::Named(window.menuBar()->addMenu(QStringLiteral("&Tools")), "toolsMenu");
  // Small buttons of words: the window is as narrow as the map at 1x.
  toolBar_ = ui::Named(new QToolBar(QStringLiteral("Tools")), "toolBar");
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Always there: the block window's fixed size counts it in.
  toolBar_->toggleViewAction()->setVisible(false);
  window.addToolBar(Qt::TopToolBarArea, toolBar_);
  // addTool() uses the menu, the tool bar and the group, so all three must exist before its first
  // call.
  group_ = new QActionGroup(this);
  brushAction_ = addTool(*brush_, QStringLiteral("&Brush"), QKeySequence(Qt::Key_B), "brushToolAction",
                         QStringLiteral("Brush (B): a click places the brush, a drag places it along the way"));
  addTool(*select_, QStringLiteral("&Rectangle Select"), QKeySequence(Qt::Key_R), "selectToolAction",
          QStringLiteral("Rectangle Select (R): a drag selects cells, a click clears the selection"));
  addTool(*fill_, QStringLiteral("&Fill"), QKeySequence(Qt::Key_F), "fillToolAction",
          QStringLiteral("Fill (F): a click fills the area of one entry with the brush; Shift+click replaces every "
                         "cell holding that entry"));
  brushAction_->setChecked(true);
}

// Defined here, where the tool classes are complete, because the unique_ptr members must delete
// them.
ToolBox::~ToolBox() = default;

QAction* ToolBox::addTool(Tool& tool, const QString& text, QKeySequence key, const char* name, const QString& tip) {
  QAction* action = ui::Named(toolsMenu_->addAction(text), name);
  action->setShortcut(key);
  action->setCheckable(true);
  action->setToolTip(tip);
  // The button shows only the last word, without the mnemonic mark: "&Rectangle Select" becomes
  // "Select".
  action->setIconText(QString(text).remove(u'&').section(u' ', -1));
  group_->addAction(action);
  toolBar_->addAction(action);
  connect(action, &QAction::triggered, this, [this, &tool] { choose(&tool); });
  return action;
}

void ToolBox::chooseBrush() {
  // setChecked() does not emit triggered, so choose() has to be called as well.
  brushAction_->setChecked(true);
  choose(brush_.get());
}

void ToolBox::choose(Tool* tool) {
  if (tool == current_) return;
  current_ = tool;
  emit toolChosen(tool);
}

}  // namespace editor
