// The File menu both editors share: "&Load Rom" and "&Save Rom".
#pragma once

#include <functional>

class QAction;
class QMainWindow;
class QMenu;

namespace ui {

struct RomMenu {
  QMenu* File1 = nullptr;
  QAction* LoadRom1 = nullptr;
  QAction* SaveRom1 = nullptr;
};

// Adds the menu to the window's menu bar. "&Save Rom" starts disabled:
// saving the all-zero tables of an editor that loaded nothing would wipe
// the chosen image's own; the editor enables it after its first load.
RomMenu CreateRomMenu(QMainWindow* window, std::function<void()> loadRom, std::function<void()> saveRom);

}  // namespace ui
