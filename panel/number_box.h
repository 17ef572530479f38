#pragma once

#include <QString>

class QLineEdit;

namespace kvx {

// Leaving a numeric box: an empty text becomes the box's default and, where
// the box is capped, a value above 255 becomes "255". A text that is no
// number (only pasting gets one there) raises EConvertError.
void ApplyNumberBoxExit(QLineEdit* box, const QString& empty_text, bool cap_at_255);

}  // namespace kvx
