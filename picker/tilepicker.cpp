#include "picker/tilepicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>

#include "picker/paletteswatches.h"
#include "picker/pickerlayout.h"
#include "picker/tilesheetview.h"
#include "rom/render.h"
#include "ui/canvasimage.h"
#include "ui/lenientint.h"
#include "ui/named.h"
#include "ui/paintbox.h"
#include "ui/screenroom.h"

namespace picker {

namespace {

constexpr const PickerLayout& kLayout = kPickerLayout;
// What the controls below the sheet take of the client area's height.
constexpr int kBelowSheet = kLayout.client.height() - kLayout.sheet.height();

using ui::Named;

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* text, const QRect& geometry) {
  auto* box = Named(new QCheckBox(QString::fromLatin1(text), parent), name);
  box->setGeometry(geometry);
  return box;
}

// The palette the drawing and a placed entry really use for `number`.
int PaletteUsed(int number) {
  rom::TileEntry entry;
  entry.Palette = static_cast<std::uint8_t>(number);
  return rom::UnpackTileEntry(rom::PackTileEntryWord(entry)).Palette;
}

}  // namespace

TilePicker::TilePicker(const rom::TilesAndPalettes& graphics, QWidget* parent)
    : QWidget(parent, Qt::Tool), graphics_(graphics) {
  setWindowTitle(QStringLiteral("Tiles"));
  // The client area of a 151 x 405 window with a sizeable frame and caption,
  // and below it the palette swatches and the status line.
  move(kLayout.windowAt);
  resize(kLayout.client);
  setObjectName(QStringLiteral("tilePicker"));
  QFont font(QStringLiteral("MS Sans Serif"), 8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  createControls();
  connectHandlers();
  editPalette_ = paletteEdit->palette();
  wantedSheet_ = sheetView->size();
}

void TilePicker::createControls() {
  sheetView = Named(new TileSheetView(sheetCanvas, this), "sheetView");
  sheetView->setFixedSize(kLayout.sheet.size());
  sheetView->move(kLayout.sheet.topLeft());
  flipXBox = MakeCheckBox(this, "flipXBox", "Flip X", kLayout.flipXBox);
  previewView = Named(new ui::PaintBox(this), "previewView");
  previewView->setFixedSize(kLayout.preview.size());
  previewView->move(kLayout.preview.topLeft());
  flipYBox = MakeCheckBox(this, "flipYBox", "Flip Y", kLayout.flipYBox);
  paint2x2Box = MakeCheckBox(this, "paint2x2Box", "Paint 2 x 2", kLayout.paint2x2Box);
  paint2x2Box->setToolTip(
      QStringLiteral("A click puts the same tile in all four cells of the 2 x 2 square whose top-left cell it is"));
  paletteLabel = Named(new QLabel(QStringLiteral("Palette"), this), "paletteLabel");
  // A label fits its text: as designed at the design's font, wider where
  // the fonts at hand are wider, never cut off.
  paletteLabel->setGeometry(
      QRect(kLayout.paletteLabel.topLeft(), kLayout.paletteLabel.size().expandedTo(paletteLabel->sizeHint())));
  paletteEdit = Named(new QLineEdit(QStringLiteral("7"), this), "paletteEdit");
  paletteEdit->setGeometry(kLayout.paletteEdit);
  paletteSwatches = Named(new PaletteSwatches(graphics_, this), "paletteSwatches");
  paletteSwatches->move(kLayout.paletteSwatchesAt);
  statusLine = Named(new QLabel(this), "statusLine");
  statusLine->setGeometry(kLayout.statusLine);
  for (QWidget* control : std::initializer_list<QWidget*>{flipXBox, previewView, flipYBox, paint2x2Box, paletteLabel,
                                                          paletteEdit, paletteSwatches, statusLine})
    controlsBelowSheet_.emplace_back(control, control->pos());

  QWidget::setTabOrder(flipXBox, flipYBox);
  QWidget::setTabOrder(flipYBox, paletteEdit);
  QWidget::setTabOrder(paletteEdit, paint2x2Box);
}

void TilePicker::connectHandlers() {
  previewView->OnPaint = [this](QPainter& painter, const QRect&) {
    ui::PaintCanvasZoomed(painter, previewCanvas, QRect(0, 0, 8, 8), sheetZoom(), QPoint(0, 0));
  };
  connect(sheetView, &TileSheetView::pressedAt, this, [this](QPoint pixel) { chooseTileAt(pixel.x(), pixel.y()); });
  connect(sheetView, &TileSheetView::areaDragged, this, &TilePicker::chooseArea);
  sheetView->toolTipFor = [this](int tile) { return sheetToolTip(tile); };
  connect(sheetView, &TileSheetView::hoveredTileChanged, this, [this](int tile) {
    hoveredTile_ = tile;
    showStatus();
  });
  connect(sheetView, &ui::ZoomView::zoomNotches, this,
          [this](int notches, QPoint anchor) { setSheetZoom(sheetZoom() + notches, anchor); });
  // A swatch sets the number as if typed, so the box stays the one source.
  connect(paletteSwatches, &PaletteSwatches::chosen, this,
          [this](int palette) { paletteEdit->setText(QString::number(palette)); });
  // toggled and textChanged fire on real changes only, also when code makes
  // them, so setting a control to what it holds redraws nothing.
  connect(flipXBox, &QCheckBox::toggled, this, &TilePicker::redrawSheet);
  connect(flipYBox, &QCheckBox::toggled, this, &TilePicker::redrawSheet);
  connect(paletteEdit, &QLineEdit::textChanged, this, &TilePicker::redrawSheet);
}

int TilePicker::paletteNumber() const { return ui::LenientIntValue(paletteEdit->text()) & 0xFF; }

bool TilePicker::paletteValid() const {
  const int value = ui::LenientIntValue(paletteEdit->text());
  return value >= 0 && value <= 7;
}

QString TilePicker::paletteProblem() const {
  if (paletteValid()) return {};
  return QStringLiteral("There is no palette %1: only palettes 0 to 7 exist")
      .arg(ui::LenientIntValue(paletteEdit->text()));
}

rom::TileEntry TilePicker::entryToPlace() const {
  rom::TileEntry entry;
  entry.FlipX = flipXBox->isChecked();
  entry.FlipY = flipYBox->isChecked();
  entry.Priority = false;
  entry.Palette = static_cast<std::uint8_t>(paletteNumber());
  entry.Tile = static_cast<std::uint16_t>(selectedTile & 0xFFFF);
  return entry;
}

Brush TilePicker::brush() const {
  const rom::TileEntry entry = entryToPlace();
  if (sheetStamp_) return {entry, false, sheetStamp_->StampIn(entry)};
  return {entry, paint2x2Box->isChecked(), std::nullopt};
}

void TilePicker::setSheetStamp(std::optional<SheetStamp> stamp) {
  sheetStamp_ = stamp;
  paint2x2Box->setEnabled(!sheetStamp_);
  sheetView->setChosenArea(sheetStamp_ ? std::optional(sheetStamp_->tiles) : std::nullopt);
  emit brushChanged();
}

void TilePicker::chooseArea(const rom::CellRect& tiles) {
  setSheetStamp(SheetStamp{tiles});
  redrawSheet();
}

// Toggling the box redraws the sheet, the preview and the editors'
// outlines with the stamp's new layout.
void TilePicker::flipBrush(Qt::Orientation orientation) {
  const bool horizontal = orientation == Qt::Horizontal;
  if (sheetStamp_) (horizontal ? sheetStamp_->mirroredX : sheetStamp_->mirroredY) ^= true;
  QCheckBox* box = horizontal ? flipXBox : flipYBox;
  box->setChecked(!box->isChecked());
}

QString TilePicker::sheetToolTip(int tile) const {
  if (!usesOfTile) return {};
  const std::size_t uses = usesOfTile(tile);
  return uses == 1 ? QStringLiteral("Tile %1: used in 1 cell").arg(tile)
                   : QStringLiteral("Tile %1: used in %2 cells").arg(tile).arg(uses);
}

void TilePicker::showLoadedGraphics() {
  if (isVisible())
    redrawSheet();
  else
    show();
}

void TilePicker::redrawSheet() {
  const rom::TileEntry entry = entryToPlace();
  rom::DrawTileEntry(previewCanvas, 0, 0, entry, graphics_);
  previewView->update();
  rom::DrawSheet(sheetCanvas, entry, graphics_);
  sheetView->viewport()->update();
  sheetView->setChosenTile(selectedTile);
  paletteSwatches->setMarked(PaletteUsed(paletteNumber()));
  paletteSwatches->update();
  showPaletteMark();
  emit redrawn();
  emit brushChanged();
}

// A number outside 0..7 turns the box red and places nothing until it is
// mended; the sheet meanwhile shows the palette its low three bits name.
void TilePicker::showPaletteMark() {
  showStatus();
  if (paletteValid()) {
    paletteEdit->setPalette(editPalette_);
    paletteEdit->setToolTip(QString());
    return;
  }
  QPalette marked = editPalette_;
  marked.setColor(QPalette::Text, Qt::red);
  paletteEdit->setPalette(marked);
  paletteEdit->setToolTip(paletteProblem());
}

// A palette that does not exist matters more than the tile under the
// pointer.
void TilePicker::showStatus() {
  QString text = paletteProblem();
  if (text.isEmpty() && hoveredTile_ >= 0) text = QStringLiteral("Tile %1").arg(hoveredTile_);
  statusLine->setText(text);
  statusLine->setToolTip(text);
}

void TilePicker::chooseTileAt(int x, int y) {
  selectedTile = TileSheetView::TileAt({x, y});
  setSheetStamp(std::nullopt);
  redrawSheet();
}

void TilePicker::pickUp(const rom::TileEntry& entry) {
  setSheetStamp(std::nullopt);
  flipXBox->setChecked(entry.FlipX);
  flipYBox->setChecked(entry.FlipY);
  selectedTile = entry.Tile;
  sheetView->setChosenTile(selectedTile);
  paletteEdit->setText(QStringLiteral("0"));
  paletteEdit->setText(QString::number(entry.Palette));
  rom::TileEntry picked = entry;
  picked.Priority = false;
  rom::DrawTileEntry(previewCanvas, 0, 0, picked, graphics_);
  previewView->update();
}

int TilePicker::sheetZoom() const { return sheetView->zoom(); }

void TilePicker::setSheetZoom(int zoom, std::optional<QPoint> anchor) {
  const int before = sheetZoom();
  if (anchor)
    sheetView->setZoom(zoom, *anchor);
  else
    sheetView->setZoom(zoom);
  if (sheetZoom() == before) return;
  arrange();
  emit sheetZoomChanged(sheetZoom());
}

// The sheet takes as much of the screen as it needs and scrolls beyond
// that; the controls keep their places below it, the window fits both.
// Standing left of the main window, the picker grows leftwards, away from
// it, as far as the screen's edge, and never covers it: its room ends where
// the main window begins. On a screen too low for the whole sheet at 1x the
// sheet gives up height and scrolls.
void TilePicker::arrange() {
  const QWidget* mainWindow = parentWidget();
  const bool growsLeftwards = mainWindow != nullptr && x() < mainWindow->x();
  const int screenLeft = ui::ScreenArea(this).left();
  QSize room = ui::RoomOnScreen(this);
  if (growsLeftwards) {
    const int frameWidth = frameGeometry().width() - width();
    room.setWidth(mainWindow->frameGeometry().left() - screenLeft - frameWidth);
  }
  const QSize limit(std::max(kLayout.sheet.width(), room.width() - kLayout.sheet.x() - kLayout.rightMargin),
                    std::max(kLayout.smallestSheetHeight, room.height() - kBelowSheet));
  wantedSheet_ = sheetView->sizeToShow(limit);
  resize(std::max(kLayout.client.width(), kLayout.sheet.x() + wantedSheet_.width() + kLayout.rightMargin),
         kBelowSheet + wantedSheet_.height());
  placeControls();
  if (growsLeftwards) {
    const int clearOfMain = mainWindow->frameGeometry().left() - frameGeometry().width();
    move(std::max(screenLeft, std::min(x(), clearOfMain)), y());
  }
}

// The sheet as large as wanted and the window allows, the controls below
// it, the preview as large as a tile on the sheet.
void TilePicker::placeControls() {
  const QSize sheet(wantedSheet_.width(),
                    std::max(kLayout.smallestSheetHeight, std::min(wantedSheet_.height(), height() - kBelowSheet)));
  if (sheetView->size() != sheet) sheetView->setFixedSize(sheet);
  const int below = sheet.height() - kLayout.sheet.height();
  for (const auto& [control, at] : controlsBelowSheet_) control->move(at + QPoint(0, below));
  const int preview = rom::kTilePixels * sheetZoom();
  previewView->setFixedSize(preview, preview);
  statusLine->resize(width() - statusLine->x(), kLayout.statusLine.height());
}

void TilePicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeControls();
}

void TilePicker::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Coming back from minimised is no new showing.
  if (event->spontaneous()) return;
  emit visibilityChanged(true);
  redrawSheet();
}

void TilePicker::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) emit visibilityChanged(false);
}

void TilePicker::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit closed();
}

}  // namespace picker
