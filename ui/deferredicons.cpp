#include "ui/deferredicons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace ui {

namespace {

// Shared by an icon's copies, so that the icon is made once for all.
class MadeOnce {
 public:
  explicit MadeOnce(std::function<QIcon()> make) : make_(std::move(make)) {}
  const QIcon& icon() {
    if (!icon_) icon_ = make_();
    return *icon_;
  }

 private:
  std::function<QIcon()> make_;
  std::optional<QIcon> icon_;
};

// Hands every question to the icon once it is made. Each answer reaches the
// made icon's engine with the arguments this engine was given: QIcon passes
// a pixmap request at 1x and a scaled one at the display's ratio on.
class DeferredIconEngine : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::shared_ptr<MadeOnce> made) : made_(std::move(made)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    made_->icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  // An icon's pixmap for a size is made at the size the icon has for it.
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return pixmap(size, mode, state).size();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return made_->icon().pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return made_->icon().pixmap(size / scale, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return made_->icon().availableSizes(mode, state);
  }
  QString iconName() override { return made_->icon().name(); }
  // Answered without making the icon: a button lays itself out by whether
  // it has one. The icons deferred are the style's own, never null.
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("deferred"); }
  QIconEngine* clone() const override { return new DeferredIconEngine(made_); }

 private:
  std::shared_ptr<MadeOnce> made_;
};

bool IsDeferred(QStyle::StandardPixmap icon) {
  return icon == QStyle::SP_ToolBarHorizontalExtensionButton || icon == QStyle::SP_ToolBarVerticalExtensionButton;
}

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make) {
  return QIcon(new DeferredIconEngine(std::make_shared<MadeOnce>(std::move(make))));
}

DeferredIconsStyle::DeferredIconsStyle(const QString& key) : QProxyStyle(key) {}

// The option and the widget may be gone when the icon is made: the option
// is copied (it carries the layout direction), the widget is given only
// while it lives.
QIcon DeferredIconsStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (!IsDeferred(icon)) return QProxyStyle::standardIcon(icon, option, widget);
  std::optional<QStyleOption> copied;
  if (option) copied = *option;
  return DeferredIcon(
      [base = QPointer<QStyle>(baseStyle()), icon, copied, asker = QPointer<QWidget>(const_cast<QWidget*>(widget))] {
        return base ? base->standardIcon(icon, copied ? &*copied : nullptr, asker.data()) : QIcon();
      });
}

void DeferRarelyShownIcons() {
  const QString style = QApplication::style()->name();
  if (!style.isEmpty()) QApplication::setStyle(new DeferredIconsStyle(style));
}

}  // namespace ui
