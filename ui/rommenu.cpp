/*
 * Builds the File menu and returns its actions, so that the caller can enable saving later.
 */
#include "ui/rommenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace ui {

RomMenu CreateRomMenu(QMainWindow* window, std::function<void()> loadRom, std::function<void()> saveRom) {
  RomMenu menu;
  menu.File1 = window->menuBar()->addMenu("&File");
  menu.LoadRom1 = menu.File1->addAction("&Load Rom");
  menu.SaveRom1 = menu.File1->addAction("&Save Rom");
  menu.SaveRom1->setEnabled(false);
  // With the window as context, the callbacks are disconnected when it is destroyed.
  QObject::connect(menu.LoadRom1, &QAction::triggered, window, std::move(loadRom));
  QObject::connect(menu.SaveRom1, &QAction::triggered, window, std::move(saveRom));
  return menu;
}

}  // namespace ui
