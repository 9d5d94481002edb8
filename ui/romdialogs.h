// The questions the editors ask the user about ROM image files and the
// pictures they export, as replaceable hooks so that nothing modal ever
// stands in a test's way.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ui {

// What to do with unsaved edits that are about to be lost.
enum class UnsavedChoice { Save, Discard, Cancel };

// What to do with unsaved edits an earlier run left for recovery: put them
// back, throw them away, or neither for now (Not Now, or the question
// closed).
enum class RecoveryChoice { Recover, Discard, Later };

// A picture File > Export Image offers, and the zoom its view shows it at.
struct ExportOffer {
  QString name;
  int zoom = 1;
  // The file the save dialog suggests, in the folder it opens in.
  QString suggestedPath;
};

// What to export: the offer's index, whether at its zoom (or at 1x), and
// the file to write.
struct ExportChoice {
  std::size_t picture = 0;
  bool zoomed = false;
  QString path;
};

struct RomDialogs {
  // The chosen existing file, or an empty string when the user cancels.
  std::function<QString(QWidget* parent)> ChooseLoad;
  std::function<QString(QWidget* parent)> ChooseSave;
  // Shows a failure's message; the editors never word one of their own.
  std::function<void(QWidget* parent, const QString& message)> ShowError;
  // Asks before edits to `imageName` would be lost.
  std::function<UnsavedChoice(QWidget* parent, const QString& imageName)> AskToSave;
  // Asks before a save does what the user may not expect (replacing changes
  // another editor saved, splitting a file's names); true: go ahead. When
  // empty, the answer is no.
  std::function<bool(QWidget* parent, const QString& question)> Confirm;
  // Told of the image last loaded or saved into, so that the dialogs can
  // start at it. May be empty.
  std::function<void(const QString& path)> RememberImage;
  // Asks whether to recover edits an earlier run left ("Recover 3 unsaved
  // changes from ...?"). When empty, the answer is Later.
  std::function<RecoveryChoice(QWidget* parent, const QString& question)> AskToRecover;
  // Opens a folder in the desktop's file manager.
  std::function<void(const QString& folder)> ShowFolder;
  // Which picture to export where; nothing when the user cancels.
  std::function<std::optional<ExportChoice>(QWidget* parent, const std::vector<ExportOffer>& offers)> ChooseExport;
  // The untouched image to compare with: an existing file, or an empty
  // string when the user cancels.
  std::function<QString(QWidget* parent)> ChooseCleanImage;
  // Where to write a patch, starting at `suggested`; a file there is
  // replaced only once the user agreed. Empty when the user cancels.
  std::function<QString(QWidget* parent, const QString& suggested)> ChoosePatchFile;
  // Tells the user something that needs no answer: what to do first.
  std::function<void(QWidget* parent, const QString& message)> Tell;
};

// "Select Rom" file dialogs for .smc and .sfc images, a critical message
// box, a Save / Discard / Cancel question, a Recover / Discard / Not Now
// question, a yes-or-no question, the picture export's questions, the
// clean image's and the patch's file dialogs and an information box; the
// message boxes are titled `title` (the program's name when empty).
RomDialogs DefaultRomDialogs(QString title = QString());

}  // namespace ui
