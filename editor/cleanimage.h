// The untouched image an edited one is compared with, without any widget:
// its path and its table, and which entries of the document differ from it.
// The views mark those entries while the marks are shown (View > Show
// Changes) and a clean image is set.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "editor/tabledocument.h"
#include "rom/entrytable.h"

namespace editor {

class CleanImage : public QObject {
  Q_OBJECT

 public:
  explicit CleanImage(const TableDocument& document, QObject* parent = nullptr);

  bool isSet() const { return table_.has_value(); }
  // The clean image's file; empty while none is set.
  const QString& path() const { return path_; }
  void set(const QString& path, rom::EntryTable table);
  void clear();

  // Whether the views mark changed entries: asked for and a clean image set.
  bool marksShown() const { return shown_ && isSet(); }
  void setMarksShown(bool shown);

  // The clean entry at `position` where it differs from the document's;
  // none where it is the same or no clean image is set.
  std::optional<std::uint16_t> cleanEntryIfChanged(std::size_t position) const;
  // Whether a view marks `position` now.
  bool marked(std::size_t position) const { return marksShown() && cleanEntryIfChanged(position).has_value(); }
  // How many entries of [first, end) differ.
  std::size_t changedEntries(std::size_t first, std::size_t end) const;

 signals:
  // The views repaint their marks.
  void marksChanged();

 private:
  const TableDocument& document_;
  QString path_;
  std::optional<rom::EntryTable> table_;
  bool shown_ = false;
};

}  // namespace editor
