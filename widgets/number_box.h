#pragma once

#include <QString>
#include <functional>

class QLineEdit;

namespace kvx {

class GroupHost;

// Makes a box numeric: the one key filter, the typing limit below, and its
// leave handler run, guarded, whenever the focus leaves the box.
void WatchNumberBox(GroupHost& host, QLineEdit* box, std::function<void()> leave_handler);

// Leaving a numeric box: an empty text becomes the box's default and, where
// the box is capped, a value above 255 becomes "255". A text that is no
// number (only pasting gets one there) raises NumberConversionError.
void CompleteNumberBox(QLineEdit* box, const QString& empty_text, bool cap_at_255);

// The box's maximum length limits what is typed or pasted, not what the
// program puts in: a display reading of 1000 to 1023 shows all four digits
// in a box that takes three from the keyboard. QLineEdit::setText would cut
// them, so the limit moves from maxLength into a validator.
void LimitTypingOnly(QLineEdit* box);

// Puts a text into such a box whole, also when it is longer than the limit.
void ShowWhole(QLineEdit* box, const QString& text);

}  // namespace kvx
