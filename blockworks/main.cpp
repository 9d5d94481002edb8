/*
 * Runs the block editor: hands its name, title and description to the shared editor start-up with
 * a function that makes its window.
 */
#include "blockworks/blockwindow.h"
#include "editor/editormain.h"

// blockworks [IMAGE]
const ui::EditorProgram kProgram{"blockworks", "Vanto Overworld Change Editor Part 2",
                                 "edits the blocks of the overworld change table of a ROM image"};

int main(int argc, char** argv) {
  return editor::RunEditor(argc, argv, kProgram, [] { return std::make_unique<blockworks::BlockWindow>(); });
}
