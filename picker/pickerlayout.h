// The picker's designed layout with the sheet at 1x, in its client area:
// the sheet at the top, the controls below it in one column with the
// preview beside Flip X, the palette swatches, and the status line at the
// bottom reaching the right edge. A sheet grown with its zoom moves every
// control below it down by as much as it grew and widens the window.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include "picker/tilesheetview.h"

namespace picker {

struct PickerLayout {
  QPoint windowAt;  // where the window opens on the screen
  QSize client;
  QRect sheet;
  QRect flipXBox;
  QRect preview;  // as large as a tile on the sheet, so it grows with the zoom
  QRect flipYBox;
  QRect paint2x2Box;
  QRect paletteLabel;  // the least it takes: it grows to fit its text
  QRect paletteEdit;
  QPoint paletteSwatchesAt;  // the swatches are as large as they draw
  QRect statusLine;
  int rightMargin;          // right of a sheet grown wider than at 1x
  int smallestSheetHeight;  // four rows of tiles, where the screen is too low for the whole sheet
};

inline constexpr PickerLayout kPickerLayout{
    .windowAt = {200, 108},
    .client = {143, 413},
    .sheet = {QPoint(5, 5), QSize(kSheetShownWidth, kSheetShownHeight)},
    .flipXBox = {7, 269, 97, 17},
    .preview = {120, 270, 8, 8},
    .flipYBox = {7, 293, 97, 17},
    .paint2x2Box = {7, 314, 97, 17},
    .paletteLabel = {7, 333, 33, 13},
    .paletteEdit = {3, 348, 121, 21},
    .paletteSwatchesAt = {5, 373},
    .statusLine = {5, 393, 138, 16},
    .rightMargin = 10,
    .smallestSheetHeight = 32,
};

static_assert(kPickerLayout.statusLine.right() + 1 == kPickerLayout.client.width(),
              "the status line reaches the right edge");

}  // namespace picker
