// Gives a widget or an action the object name tests and style sheets find
// it by, where it is made.
#pragma once

#include <QObject>
#include <QString>

namespace ui {

template <typename Object>
Object* Named(Object* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

}  // namespace ui
