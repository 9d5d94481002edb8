// The questions the editors ask the user about ROM image files, as
// replaceable hooks so that nothing modal ever stands in a test's way.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ui {

// What to do with unsaved edits that are about to be lost.
enum class UnsavedChoice { Save, Discard, Cancel };

struct RomDialogs {
  // The chosen existing file, or an empty string when the user cancels.
  std::function<QString(QWidget* parent)> ChooseLoad;
  std::function<QString(QWidget* parent)> ChooseSave;
  // Shows a failure's message; the editors never word one of their own.
  std::function<void(QWidget* parent, const QString& message)> ShowError;
  // Asks before edits to `imageName` would be lost.
  std::function<UnsavedChoice(QWidget* parent, const QString& imageName)> AskToSave;
  // Told of the image last loaded or saved into, so that the dialogs can
  // start at it. May be empty.
  std::function<void(const QString& path)> RememberImage;
};

// "Select Rom" file dialogs for .smc images, a critical message box, and a
// Save / Discard / Cancel question.
RomDialogs DefaultRomDialogs();

}  // namespace ui
