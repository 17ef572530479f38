#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>

namespace kvx {

// Replaces a box's text as the technician would: focus, select all, type.
inline void TypeInto(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(box, Qt::Key_Backspace);
  } else {
    QTest::keyClicks(box, text);
  }
}

}  // namespace kvx
