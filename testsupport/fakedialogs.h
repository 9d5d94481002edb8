// The one fake of the editors' dialogs: every dialog a main window (or the
// load and save glue under it) asks through answers what the test says, and
// what was asked is kept for the test to look at.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "editor/editorwindow.h"
#include "ui/romdialogs.h"

namespace testsupport {

// Dialogs that answer what the test says and count the questions.
struct FakeDialogs {
  QString loadChoice;
  QString saveChoice;
  ui::UnsavedChoice unsavedChoice = ui::UnsavedChoice::Discard;
  QStringList errors;
  int loadQuestions = 0;
  int saveQuestions = 0;
  QStringList unsavedQuestions;                  // the image names asked about
  std::optional<ui::ExportChoice> exportChoice;  // none: cancelled
  std::vector<ui::ExportOffer> exportOffers;     // what was offered last
  bool confirmAnswer = false;
  QStringList confirmations;  // the questions asked
  QString cleanChoice;
  QString patchChoice;
  QString patchSuggested;  // where the patch dialog started last
  QStringList told;        // what the user was told to do
  QStringList foldersShown;
  ui::RecoveryChoice recoveryChoice = ui::RecoveryChoice::Later;
  QStringList recoveryQuestions;
  QStringList remembered;  // the images the dialogs were told to start at

  // The window must not outlive these dialogs.
  void InstallIn(editor::EditorWindow& window) { InstallIn(window.dialogs); }

  // The hooks must not outlive these dialogs.
  void InstallIn(ui::RomDialogs& dialogs) {
    dialogs.ChooseLoad = [this](QWidget*) {
      ++loadQuestions;
      return loadChoice;
    };
    dialogs.ChooseSave = [this](QWidget*) {
      ++saveQuestions;
      return saveChoice;
    };
    dialogs.ShowError = [this](QWidget*, const QString& message) { errors << message; };
    dialogs.AskToSave = [this](QWidget*, const QString& name) {
      unsavedQuestions << name;
      return unsavedChoice;
    };
    dialogs.ShowFolder = [this](const QString& folder) { foldersShown << folder; };
    dialogs.AskToRecover = [this](QWidget*, const QString& question) {
      recoveryQuestions << question;
      return recoveryChoice;
    };
    dialogs.ChooseExport = [this](QWidget*, const std::vector<ui::ExportOffer>& offers) {
      exportOffers = offers;
      return exportChoice;
    };
    dialogs.Confirm = [this](QWidget*, const QString& question) {
      confirmations << question;
      return confirmAnswer;
    };
    dialogs.ChooseCleanImage = [this](QWidget*) { return cleanChoice; };
    dialogs.ChoosePatchFile = [this](QWidget*, const QString& suggested) {
      patchSuggested = suggested;
      return patchChoice;
    };
    dialogs.Tell = [this](QWidget*, const QString& message) { told << message; };
    dialogs.RememberImage = [this](const QString& path) { remembered << path; };
  }

  // Hooks answered by these dialogs, for the load and save glue on its own.
  ui::RomDialogs Hooks() {
    ui::RomDialogs hooks;
    InstallIn(hooks);
    return hooks;
  }
};

}  // namespace testsupport
