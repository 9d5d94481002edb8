/*
 * Hands the shared editor runner the program's description and a factory for its main window.
 */
#include "editor/editormain.h"
#include "mapworks/mapwindow.h"

// mapworks [IMAGE]
const ui::EditorProgram kProgram{"mapworks", "Vanto Overworld Editor", "edits the overworld map of a ROM image"};

int main(int argc, char** argv) {
  return editor::RunEditor(argc, argv, kProgram, [] { return std::make_unique<mapworks::MapWindow>(); });
}
