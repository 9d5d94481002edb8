// The one fake of the editors' dialogs: every dialog a main window asks
// through answers what the test says, and what was asked is kept for the
// test to look at.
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

  // The window must not outlive these dialogs.
  void InstallIn(editor::EditorWindow& window) {
    window.dialogs.ChooseLoad = [this](QWidget*) {
      ++loadQuestions;
      return loadChoice;
    };
    window.dialogs.ChooseSave = [this](QWidget*) {
      ++saveQuestions;
      return saveChoice;
    };
    window.dialogs.ShowError = [this](QWidget*, const QString& message) { errors << message; };
    window.dialogs.AskToSave = [this](QWidget*, const QString& name) {
      unsavedQuestions << name;
      return unsavedChoice;
    };
    window.dialogs.ShowFolder = [this](const QString& folder) { foldersShown << folder; };
    window.dialogs.AskToRecover = [this](QWidget*, const QString& question) {
      recoveryQuestions << question;
      return recoveryChoice;
    };
    window.dialogs.ChooseExport = [this](QWidget*, const std::vector<ui::ExportOffer>& offers) {
      exportOffers = offers;
      return exportChoice;
    };
    window.dialogs.Confirm = [this](QWidget*, const QString& question) {
      confirmations << question;
      return confirmAnswer;
    };
    window.dialogs.ChooseCleanImage = [this](QWidget*) { return cleanChoice; };
    window.dialogs.ChoosePatchFile = [this](QWidget*, const QString& suggested) {
      patchSuggested = suggested;
      return patchChoice;
    };
    window.dialogs.Tell = [this](QWidget*, const QString& message) { told << message; };
  }
};

}  // namespace testsupport
