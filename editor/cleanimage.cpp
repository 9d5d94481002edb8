/*
 * Keeps a second table beside the document's and compares the two when asked. No list of
 * differences is stored, so an edit to the document needs no call here; marksChanged covers the
 * other causes: a table set or cleared, and the switch for the marks.
 */
#include "editor/cleanimage.h"

#include <utility>

namespace editor {

CleanImage::CleanImage(const TableDocument& document, QObject* parent) : QObject(parent), document_(document) {}

void CleanImage::set(const QString& path, rom::EntryTable table) {
  path_ = path;
  table_ = std::move(table);
  emit marksChanged();
}

void CleanImage::clear() {
  if (!isSet()) return;
  path_.clear();
  table_.reset();
  emit marksChanged();
}

void CleanImage::setMarksShown(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  emit marksChanged();
}

std::optional<std::uint16_t> CleanImage::cleanEntryIfChanged(std::size_t position) const {
  // A position past the end of either table counts as unchanged.
  if (!table_ || position >= table_->Size() || position >= document_.table().Size()) return std::nullopt;
  const std::uint16_t clean = table_->At(position);
  if (clean == document_.table().At(position)) return std::nullopt;
  return clean;
}

std::size_t CleanImage::changedEntries(std::size_t first, std::size_t end) const {
  return table_ ? rom::DifferingEntries(*table_, document_.table(), first, end).size() : 0;
}

}  // namespace editor
