#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace kvx {

// The widget of this type and object name under parent. Tests reach the
// controls as a user finds them, by their names in the forms; a name that is
// missing fails the test with the name, not with a null pointer.
template <typename Widget>
Widget* Find(const QObject& parent, const char* name) {
  auto* widget = parent.findChild<Widget*>(QString::fromLatin1(name));
  if (widget == nullptr) {
    throw std::logic_error(std::string("no ") + Widget::staticMetaObject.className() + " named \"" + name + "\" in " +
                           parent.objectName().toStdString());
  }
  return widget;
}

}  // namespace kvx
