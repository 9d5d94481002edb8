/*
 * Keeps a sorted list of the entries that show one tile and moves through it, telling the views by
 * signal what to mark and ring. A search takes the tile from the picker and its range from the
 * window, then edits adjust the list entry by entry until a clear or a replaced table ends it. A
 * set tile_ means a search is active, even when it has no uses left. Both lists must stay sorted,
 * because stepping and updating rely on binary search.
 */
#include "editor/finduses.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>

#include "editor/editorwindow.h"
#include "picker/tilepicker.h"
#include "rom/cellsearch.h"
#include "rom/tileentry.h"
#include "ui/named.h"

namespace editor {

namespace {

QString CellsText(std::size_t cells) {
  if (cells == 0) return QStringLiteral("no cells");
  return cells == 1 ? QStringLiteral("1 cell") : QStringLiteral("%1 cells").arg(cells);
}

}  // namespace

FindUses::FindUses(EditorWindow& window, QMenu& menu) : QObject(&window), window_(window) {
  findUsesAction =
      ui::Named(menu.addAction("&Find Uses of Tile", QKeySequence(Qt::CTRL | Qt::Key_F), this, [this] { find(); }),
                "findUsesAction");
  nextUseAction =
      ui::Named(menu.addAction("Ne&xt Use", QKeySequence(Qt::Key_F3), this, [this] { next(); }), "nextUseAction");
  previousUseAction =
      ui::Named(menu.addAction("Pre&vious Use", QKeySequence(Qt::SHIFT | Qt::Key_F3), this, [this] { previous(); }),
                "previousUseAction");
  clearUsesAction = ui::Named(
      menu.addAction("Clear Found Uses", QKeySequence(Qt::Key_Escape), this, [this] { clear(); }), "clearUsesAction");
  findUsesAction->setToolTip(QStringLiteral("Marks every cell showing the picker's tile, in any palette and mirrors"));
  // Left of the zoom, and only while there is a search.
  usesLabel_ = ui::Named(new QLabel, "usesLabel");
  usesLabel_->setToolTip(QStringLiteral("The cells found by Find Uses of Tile; F3 and Shift+F3 go to them"));
  window.statusBar()->insertPermanentWidget(0, usesLabel_);
  usesLabel_->hide();
  connect(&window.document(), &TableDocument::entriesChanged, this, &FindUses::entriesChanged);
  connect(&window.document(), &TableDocument::tableReplaced, this, &FindUses::clear);
}

std::size_t FindUses::find() {
  if (!window_.romLoaded()) return 0;
  // Only the tile number is kept, so palette and mirror bits cannot make a match fail.
  tile_ = window_.picker()->selectedTile & rom::kTileBits;
  searched_ = window_.shownEntries();
  std::sort(searched_.begin(), searched_.end());
  uses_ = rom::EntriesUsingTile(window_.document().table(), searched_, *tile_);
  current_.reset();
  show();
  return uses_.size();
}

void FindUses::clear() {
  // Without a search there are no marks to take away, so no signal is sent.
  if (!tile_) return;
  tile_.reset();
  searched_.clear();
  uses_.clear();
  current_.reset();
  usesLabel_->hide();
  emit marksChanged(uses_, std::nullopt);
}

// The last position is kept in current_ even after an edit takes that use away, so that step can
// go on from there; callers get it only while it is still in the list.
std::optional<std::size_t> FindUses::current() const {
  if (current_ && std::binary_search(uses_.begin(), uses_.end(), *current_)) return current_;
  return std::nullopt;
}

// From the use gone to last, or from where it was when an edit took it
// away; from either end at first.
void FindUses::step(bool forward) {
  // With no search yet, find starts one and resets current_, so F3 lands on the first use and
  // Shift+F3 on the last.
  if (!tile_ && find() == 0) return;
  // Edits can empty the list of a running search; stepping back from its end would then be
  // invalid.
  if (uses_.empty()) return;
  QString wrapped;
  std::vector<std::size_t>::const_iterator to;
  if (forward) {
    // With uses 4, 9 and 20 and the last visit at 9, this finds 20. If an edit removed 9, it still
    // finds 20, while going back finds 4. From 20 there is nothing further, so it wraps to 4.
    to = current_ ? std::upper_bound(uses_.begin(), uses_.end(), *current_) : uses_.begin();
    if (to == uses_.end()) {
      to = uses_.begin();
      wrapped = QStringLiteral(", wrapped to the first");
    }
  } else {
    to = current_ ? std::lower_bound(uses_.begin(), uses_.end(), *current_) : uses_.end();
    if (to == uses_.begin()) {
      to = uses_.end();
      wrapped = QStringLiteral(", wrapped to the last");
    }
    --to;
  }
  current_ = *to;
  window_.goToEntry(*current_);
  show(wrapped);
}

// Only the changed entries are looked at again.
void FindUses::entriesChanged(const std::vector<std::size_t>& positions) {
  if (!tile_) return;
  bool changed = false;
  for (const std::size_t position : positions) {
    // An edit outside the range searched must not add a mark, even if it places the tile.
    if (!std::binary_search(searched_.begin(), searched_.end(), position)) continue;
    const bool uses = rom::TileOfWord(window_.document().table().At(position)) == *tile_;
    // This is both the test for an existing mark and the place where a new one keeps the order. It
    // is looked up afresh for each position, since an insert or erase invalidates iterators.
    const auto at = std::lower_bound(uses_.begin(), uses_.end(), position);
    const bool marked = at != uses_.end() && *at == position;
    if (uses == marked) continue;
    if (uses)
      uses_.insert(at, position);
    else
      uses_.erase(at);
    changed = true;
  }
  if (changed) show();
}

void FindUses::show(const QString& wrapped) {
  QString text = QStringLiteral("tile %1: ").arg(*tile_);
  const std::optional<std::size_t> at = current();
  if (at) {
    // The index counts from 0 and the label from 1: entry 9 among 4, 9 and 20 reads "2 of 3
    // cells".
    const auto index = std::lower_bound(uses_.begin(), uses_.end(), *at) - uses_.begin();
    text += QStringLiteral("%1 of %2").arg(index + 1).arg(CellsText(uses_.size()));
  } else {
    text += CellsText(uses_.size());
  }
  usesLabel_->setText(text + wrapped);
  usesLabel_->show();
  emit marksChanged(uses_, at);
}

}  // namespace editor
