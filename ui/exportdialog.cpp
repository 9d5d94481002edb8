/*
 * Puts two modal questions in turn: first which picture and whether at its zoom, then which PNG
 * file to write. The first answer carries an empty path, which the second fills in; cancelling
 * either one gives nothing. A picture is known by its index in `offers` throughout, which is also
 * its radio button's id. `offers` must not be empty, because the zoom of the checked picture is
 * read before the first dialog opens.
 */
#include "ui/exportdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The picture and the zoom, or nothing when cancelled.
std::optional<ExportChoice> ChoosePicture(QWidget* parent, const std::vector<ExportOffer>& offers) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Export Image"));
  auto* layout = new QVBoxLayout(&dialog);
  QButtonGroup pictures;
  for (std::size_t i = 0; i < offers.size(); ++i) {
    auto* button = new QRadioButton(offers[i].name);
    // The first picture starts checked, so that checkedId() has an index to give from the start.
    button->setChecked(i == 0);
    pictures.addButton(button, static_cast<int>(i));
    layout->addWidget(button);
  }
  auto* zoomed = new QCheckBox;
  layout->addWidget(zoomed);
  // The box names the zoom of the picture chosen.
  const auto nameZoom = [&] {
    const int zoom = offers[static_cast<std::size_t>(pictures.checkedId())].zoom;
    zoomed->setText(QStringLiteral("At the current zoom (%1x)").arg(zoom));
    zoomed->setEnabled(zoom > 1);
  };
  // Called by hand once, since the signal connected next reports later changes only.
  nameZoom();
  QObject::connect(&pictures, &QButtonGroup::idToggled, &dialog, nameZoom);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // A tick survives when the box is disabled: ticked at 4x and then switched to a picture at 1x,
  // it is still checked, so isEnabled() has to be asked too.
  return ExportChoice{static_cast<std::size_t>(pictures.checkedId()), zoomed->isEnabled() && zoomed->isChecked(), {}};
}

}  // namespace

std::optional<ExportChoice> ChooseExportInDialogs(QWidget* parent, const std::vector<ExportOffer>& offers) {
  auto choice = ChoosePicture(parent, offers);
  if (!choice) return std::nullopt;
  QFileDialog files(parent, QStringLiteral("Export Image"));
  files.setAcceptMode(QFileDialog::AcceptSave);
  files.setNameFilter(QStringLiteral("PNG Images (*.png)"));
  files.setDefaultSuffix(QStringLiteral("png"));
  const QFileInfo suggested(offers[choice->picture].suggestedPath);
  if (!suggested.fileName().isEmpty()) {
    files.setDirectory(suggested.absolutePath());
    files.selectFile(suggested.fileName());
  }
  if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return std::nullopt;
  choice->path = files.selectedFiles().front();
  return choice;
}

}  // namespace ui
