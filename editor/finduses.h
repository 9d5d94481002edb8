// Edit > Find Uses of Tile (Ctrl+F): every entry the window shows whose
// tile number is the picker's tile, in any palette and mirrors, is marked
// in its views, and a label in the status bar counts them ("tile 117: 36
// cells"). Next Use (F3) and Previous Use (Shift+F3) go from use to use in
// the table's order (row by row on the map, block by block), wrapping at
// either end and saying so; without a search they start one. Clear Found
// Uses (Escape) takes the marks away, as a load does. The marks follow the
// edits: an entry edited to the tile gains one, an entry edited away from
// it loses its own.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;

namespace editor {

class EditorWindow;

// The tint over a found cell, in every view that shows one.
inline QColor FoundTint() { return {255, 200, 0, 110}; }

class FindUses : public QObject {
  Q_OBJECT

 public:
  // Adds its actions to `menu` and its label to the window's status bar.
  FindUses(EditorWindow& window, QMenu& menu);

  QAction* findUsesAction = nullptr;
  QAction* nextUseAction = nullptr;
  QAction* previousUseAction = nullptr;
  QAction* clearUsesAction = nullptr;

  // Marks the uses of the picker's tile; returns how many there are.
  std::size_t find();
  // Goes to the next (previous) use and rings it.
  void next() { step(true); }
  void previous() { step(false); }
  void clear();

  // The tile searched for, while there is a search.
  std::optional<int> tile() const { return tile_; }
  // The entries marked, in the table's order.
  const std::vector<std::size_t>& uses() const { return uses_; }
  // The use gone to last, while it still is one.
  std::optional<std::size_t> current() const;

 signals:
  // The marks to show, and the one to ring; both empty once cleared.
  void marksChanged(const std::vector<std::size_t>& uses, std::optional<std::size_t> current);

 private:
  void step(bool forward);
  void entriesChanged(const std::vector<std::size_t>& positions);
  void show(const QString& wrapped = {});

  EditorWindow& window_;
  QLabel* usesLabel_ = nullptr;
  std::optional<int> tile_;
  std::vector<std::size_t> searched_;  // sorted
  std::vector<std::size_t> uses_;      // sorted
  std::optional<std::size_t> current_;
};

}  // namespace editor
