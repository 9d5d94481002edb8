#include "picker/addfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include "rom/render.h"
#include "ui/canvasimage.h"
#include "ui/lenientint.h"
#include "ui/paintbox.h"

namespace {

constexpr int kSheetShownHeight = 256;  // the canvas's last line is never shown

template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* text, int top) {
  auto* box = Named(new QCheckBox(QString::fromLatin1(text), parent), name);
  box->setGeometry(7, top, 97, 17);
  return box;
}

// The palette the drawing and a placed entry really use for `number`.
int PaletteUsed(int number) {
  rom::TileEntry entry;
  entry.Palette = static_cast<std::uint8_t>(number);
  const rom::PackedEntry packed = rom::PackTileEntry(entry);
  return rom::UnpackTileEntry(packed.high, packed.low).Palette;
}

}  // namespace

TForm2::TForm2(const rom::GraphicsSet& graphics, QWidget* parent)
    : QWidget(parent, Qt::Tool), graphics_(graphics) {
  setWindowTitle(QString());
  // Client area of a 151 x 405 window with a sizeable frame and caption.
  move(200, 108);
  resize(143, 378);
  setObjectName(QStringLiteral("Form2"));
  QFont font(QStringLiteral("MS Sans Serif"), 8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  CreateControls();
  ConnectHandlers();
  editPalette_ = Edit1->palette();
  // The one way to tell the program's end from a user's request to close.
  qApp->installEventFilter(this);
}

void TForm2::CreateControls() {
  PaintBox2 = Named(new ui::PaintBox(this), "PaintBox2");
  PaintBox2->setFixedSize(128, 256);
  PaintBox2->move(5, 5);
  CheckBox1 = MakeCheckBox(this, "CheckBox1", "Flip X", 269);
  PaintBox1 = Named(new ui::PaintBox(this), "PaintBox1");
  PaintBox1->setFixedSize(8, 8);
  PaintBox1->move(120, 270);
  CheckBox2 = MakeCheckBox(this, "CheckBox2", "Flip Y", 293);
  CheckBox3 = MakeCheckBox(this, "CheckBox3", "Paint 2 x 2", 314);
  Label1 = Named(new QLabel(QStringLiteral("Palette"), this), "Label1");
  // A label fits its text: 33 x 13 at the design's font, wider where the
  // fonts at hand are wider, never cut off.
  Label1->setGeometry(QRect(QPoint(7, 333), QSize(33, 13).expandedTo(Label1->sizeHint())));
  Edit1 = Named(new QLineEdit(QStringLiteral("7"), this), "Edit1");
  Edit1->setGeometry(3, 348, 121, 21);

  QWidget::setTabOrder(CheckBox1, CheckBox2);
  QWidget::setTabOrder(CheckBox2, Edit1);
  QWidget::setTabOrder(Edit1, CheckBox3);
}

void TForm2::ConnectHandlers() {
  PaintBox1->OnPaint = [this](QPainter& painter, const QRect& exposed) {
    PaintBox1Paint(painter, exposed);
  };
  PaintBox2->OnPaint = [this](QPainter& painter, const QRect& exposed) {
    PaintBox2Paint(painter, exposed);
  };
  PaintBox2->OnMouseDown = [this](Qt::MouseButton button, int x, int y) {
    PaintBox2MouseDown(button, x, y);
  };
  // toggled and textChanged fire on real changes only, also when code makes
  // them, so setting a control to what it holds redraws nothing.
  connect(CheckBox1, &QCheckBox::toggled, this, &TForm2::CheckBox1Click);
  connect(CheckBox2, &QCheckBox::toggled, this, &TForm2::CheckBox1Click);
  connect(Edit1, &QLineEdit::textChanged, this, &TForm2::CheckBox1Click);
}

int TForm2::PaletteNumber() const { return ui::LenientIntValue(Edit1->text()) & 0xFF; }

rom::TileEntry TForm2::EntryToPlace() const {
  rom::TileEntry entry;
  entry.FlipX = CheckBox1->isChecked();
  entry.FlipY = CheckBox2->isChecked();
  entry.Priority = false;
  entry.Palette = static_cast<std::uint8_t>(PaletteNumber());
  entry.Tile = static_cast<std::uint16_t>(SelectedTile & 0xFFFF);
  return entry;
}

void TForm2::FormShow() { CheckBox1Click(); }

void TForm2::ShowLoadedGraphics() {
  if (isVisible())
    CheckBox1Click();
  else
    show();
}

void TForm2::CheckBox1Click() {
  const rom::TileEntry entry = EntryToPlace();
  rom::DrawTileEntry(PreviewCanvas, 0, 0, entry, graphics_);
  PaintBox1->update();
  rom::DrawSheet(SheetCanvas, entry, graphics_);
  PaintBox2->update();
  ShowPaletteMark();
  emit Redrawn();
}

// Numbers outside 0..7 still place and draw something; the box says what.
void TForm2::ShowPaletteMark() {
  const int value = ui::LenientIntValue(Edit1->text());
  if (value >= 0 && value <= 7) {
    Edit1->setPalette(editPalette_);
    Edit1->setToolTip(QString());
    return;
  }
  QPalette marked = editPalette_;
  marked.setColor(QPalette::Text, Qt::red);
  Edit1->setPalette(marked);
  Edit1->setToolTip(QStringLiteral("Palette %1 is outside 0..7: palette %2 is used")
                        .arg(value)
                        .arg(PaletteUsed(PaletteNumber())));
}

void TForm2::PaintBox2MouseDown(Qt::MouseButton, int x, int y) {
  SelectedTile = x / 8 + rom::kSheetColumns * (y / 8);
  CheckBox1Click();
}

void TForm2::PaintBox1Paint(QPainter& painter, const QRect& exposed) {
  ui::PaintCanvas(painter, PreviewCanvas, exposed);
}

void TForm2::PaintBox2Paint(QPainter& painter, const QRect& exposed) {
  ui::PaintCanvas(painter, SheetCanvas, exposed.intersected(QRect(0, 0, 128, kSheetShownHeight)));
}

void TForm2::PickUpEntry(const rom::TileEntry& entry) {
  CheckBox1->setChecked(entry.FlipX);
  CheckBox2->setChecked(entry.FlipY);
  SelectedTile = entry.Tile;
  Edit1->setText(QStringLiteral("0"));
  Edit1->setText(QString::number(entry.Palette));
  rom::TileEntry picked = entry;
  picked.Priority = false;
  rom::DrawTileEntry(PreviewCanvas, 0, 0, picked, graphics_);
  PaintBox1->update();
}

bool TForm2::FormCloseQuery() const { return programEnding_; }

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Coming back from minimised is no new showing.
  if (!event->spontaneous()) FormShow();
}

void TForm2::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

// The application closes every window before it quits and gives up when
// one refuses, so the picker lets itself be closed while a quit is under
// way; should the quit be abandoned, the refusal returns right after.
bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::Quit && !programEnding_) {
    programEnding_ = true;
    QTimer::singleShot(0, this, [this] { programEnding_ = false; });
  }
  return QWidget::eventFilter(watched, event);
}
