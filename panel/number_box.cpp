/*
 * Tidies a numeric box's text when it is left: the default first, then the cap.
 */
#include "panel/number_box.h"

#include <QLineEdit>

#include "app/convert_error.h"

namespace kvx {

void ApplyNumberBoxExit(QLineEdit* box, const QString& empty_text, bool cap_at_255) {
  if (box->text().isEmpty()) box->setText(empty_text);
  // An uncapped box is not converted, so bad text raises nothing there.
  if (cap_at_255 && StrToInt(box->text()) > 255) box->setText(QStringLiteral("255"));
}

}  // namespace kvx
