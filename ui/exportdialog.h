// The questions of File > Export Image: which picture, at which zoom, and
// the PNG file to write.
#pragma once

#include <optional>
#include <vector>

#include "ui/romdialogs.h"

class QWidget;

namespace ui {

std::optional<ExportChoice> ChooseExportInDialogs(QWidget* parent, const std::vector<ExportOffer>& offers);

}  // namespace ui
