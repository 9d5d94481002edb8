/*
 * Asks for a cell in two equivalent forms, column with row or a single entry number, and keeps
 * them equal through a pair of lambdas that each rewrite the other form. The entry box holds the
 * result that entry() returns.
 */
#include "editor/gotocelldialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QSpinBox>

namespace editor {

namespace {

QSpinBox* NumberBox(int last, const char* name) {
  auto* box = new QSpinBox;
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(0, last);
  return box;
}

}  // namespace

// The grid needs at least one column, since the entry is divided by that number.
GoToCellDialog::GoToCellDialog(int columns, int rows, std::size_t current, QWidget* parent)
    : QDialog(parent), columns_(columns) {
  setWindowTitle(QStringLiteral("Go to Cell"));
  columnBox = NumberBox(columns - 1, "columnBox");
  rowBox = NumberBox(rows - 1, "rowBox");
  entryBox = NumberBox(columns * rows - 1, "entryBox");
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("&Column (0 to %1):").arg(columns - 1), columnBox);
  form->addRow(QStringLiteral("&Row (0 to %1):").arg(rows - 1), rowBox);
  form->addRow(QStringLiteral("or &Entry (0 to %1):").arg(columns * rows - 1), entryBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);

  const auto entryFromCell = [this] {
    const QSignalBlocker quiet(entryBox);
    entryBox->setValue(rowBox->value() * columns_ + columnBox->value());
  };
  // Both boxes are silenced before either is set. With 32 columns, going from entry 37 to 70 must
  // give column 6, row 2; if the column box signalled first, entryFromCell would combine column 6
  // with the old row 1, and the entry would become 38.
  const auto cellFromEntry = [this] {
    const QSignalBlocker quietColumn(columnBox);
    const QSignalBlocker quietRow(rowBox);
    columnBox->setValue(entryBox->value() % columns_);
    rowBox->setValue(entryBox->value() / columns_);
  };
  connect(columnBox, &QSpinBox::valueChanged, this, entryFromCell);
  connect(rowBox, &QSpinBox::valueChanged, this, entryFromCell);
  connect(entryBox, &QSpinBox::valueChanged, this, cellFromEntry);
  entryBox->setValue(static_cast<int>(current));
  cellFromEntry();
  columnBox->setFocus();
  columnBox->selectAll();
}

// The box's range starts at 0, so the cast never meets a negative number.
std::size_t GoToCellDialog::entry() const { return static_cast<std::size_t>(entryBox->value()); }

}  // namespace editor
