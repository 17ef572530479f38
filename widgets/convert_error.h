#pragma once

#include <QString>
#include <stdexcept>

namespace kvx {

// Raised when a text that is not a whole number is converted to one; the
// failure handler answers it with a beep and "Port COM niedostępny".
class NumberConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A decimal integer of 0 or more, with an optional plus sign and surrounding
// blanks, in the range of int; anything else raises NumberConversionError. The
// number boxes hold addresses, codes and counts: a pasted negative number
// would wrap on its way to the wire (-1 becoming address 255).
int ParseNumber(const QString& text);

}  // namespace kvx
