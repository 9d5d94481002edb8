// Edit > Go to Cell: asks for a cell by its column and row or by its entry
// number; the two stay in step as either is typed.
#pragma once

#include <QDialog>

#include <cstddef>

class QSpinBox;

namespace editor {

class GoToCellDialog : public QDialog {
  Q_OBJECT

 public:
  // A grid of `columns` x `rows` cells, entry n at column n % columns, row
  // n / columns; it starts at `current`.
  GoToCellDialog(int columns, int rows, std::size_t current, QWidget* parent = nullptr);

  std::size_t entry() const;

  QSpinBox* columnBox = nullptr;
  QSpinBox* rowBox = nullptr;
  QSpinBox* entryBox = nullptr;

 private:
  int columns_;
};

}  // namespace editor
