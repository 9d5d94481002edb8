// Icons that Qt's controls ask for as they are made but seldom show, made
// when first drawn instead. A menu bar asks for its extension button's icon
// (the button appears only when the menus do not fit) while it is built,
// and reading that icon makes Qt load every image-format plug-in to ask it
// about the file: some 5 ms and half a MiB before each editor's first
// frame, for a button that normally never shows.
#pragma once

#include <QIcon>
#include <QProxyStyle>

#include <functional>

namespace ui {

// An icon that is `make`'s icon, made the first time it is drawn, sized or
// asked for its sizes, and never again.
QIcon DeferredIcon(std::function<QIcon()> make);

// The style it wraps in every way, but for the icons of the menu bar's and
// the tool bars' extension buttons, which it defers.
class DeferredIconsStyle : public QProxyStyle {
  Q_OBJECT

 public:
  // Wraps a new instance of the style named `key` (QStyleFactory's names).
  explicit DeferredIconsStyle(const QString& key);

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

// Puts the application's style behind a DeferredIconsStyle; call once the
// QApplication exists and before any window is built.
void DeferRarelyShownIcons();

}  // namespace ui
