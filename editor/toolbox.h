// The Tools menu and the tool bar of a main window: Brush (B), the
// default, Rectangle Select (R) and Fill (F), the current one checked in
// both. The tools live as long as the window.
#pragma once

#include <QObject>

#include <memory>

#include "editor/tool.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;

namespace editor {

class BrushTool;
class FillTool;
class SelectTool;

class ToolBox : public QObject {
  Q_OBJECT

 public:
  // Adds the menu to the window's menu bar and the tool bar above its
  // views, the first in the tool bars' area.
  explicit ToolBox(QMainWindow& window);
  ~ToolBox() override;

  Tool* current() const { return current_; }
  // Makes the Brush the current tool (after a paste).
  void chooseBrush();
  QToolBar* toolBar() const { return toolBar_; }

 signals:
  void toolChosen(Tool* tool);

 private:
  QAction* addTool(Tool& tool, const QString& text, QKeySequence key, const char* name, const QString& tip);
  void choose(Tool* tool);

  std::unique_ptr<BrushTool> brush_;
  std::unique_ptr<SelectTool> select_;
  std::unique_ptr<FillTool> fill_;
  Tool* current_ = nullptr;
  QMenu* toolsMenu_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QActionGroup* group_ = nullptr;
  QAction* brushAction_ = nullptr;
};

}  // namespace editor
