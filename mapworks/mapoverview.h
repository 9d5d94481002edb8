// A narrow panel beside the map view showing the whole map scaled down,
// with the part the view shows marked. A press or a drag of the left button
// asks for the view to be centred there. It keeps its own small picture,
// each tile averaged into 2 x 2 pixels, redrawn where entries change; its
// window has it drawn whole after each load. Cells found by Find Uses show
// as dots of their own colour.
#pragma once

#include <QRect>
#include <QWidget>

#include <cstddef>
#include <vector>

#include "editor/tabledocument.h"
#include "rom/canvas.h"

namespace mapworks {

class MapOverview : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPanelWidth = 64;

  // `graphics` belongs to the window and is replaced in place by each load.
  MapOverview(const editor::TableDocument& document, const rom::TilesAndPalettes& graphics, QWidget* parent = nullptr);

  // The part of the map the view shows, in map pixels.
  void setShownArea(const QRect& mapArea);
  QRect shownArea() const { return shown_; }
  // Where the scaled map stands in the panel.
  QRect pictureRect() const;
  // The map pixel a pixel of the panel shows (clamped to the map).
  QPoint mapPixelAt(QPoint panelPixel) const;
  // Where the map pixels of `mapArea` appear in the panel.
  QRect panelRectOf(const QRect& mapArea) const;
  // The small picture: 64 x 512, a map tile in every 2 x 2 pixels.
  const rom::PixelCanvas& picture() const { return picture_; }

  QSize sizeHint() const override;

  // Draws the whole picture from the table.
  void redrawAll();
  // Dots the cells showing `entries`.
  void setMarkedEntries(std::vector<std::size_t> entries);
  const std::vector<std::size_t>& markedEntries() const { return marked_; }

 signals:
  // Centre the view on this map pixel.
  void centreRequested(QPoint mapPixel);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void redrawEntries(const std::vector<std::size_t>& positions);
  void drawEntry(std::size_t position);

  const editor::TableDocument& document_;
  const rom::TilesAndPalettes& graphics_;
  rom::PixelCanvas picture_;
  rom::PixelCanvas tile_{8, 8};  // one entry drawn at full size
  QRect shown_;
  std::vector<std::size_t> marked_;
};

}  // namespace mapworks
