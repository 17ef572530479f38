#pragma once

#include <QString>
#include <cstdint>

namespace kvx {

// How the tool writes the unit's numbers, in the window and in kvxctl alike.

// The hundreds, then the tens and the units digit: 7 is "007", 1023 "1023".
QString DisplayNumberText(int number);
// The hundreds digit, ".", the tens and the units digit: 12 is "0.12".
QString FirmwareVersionText(uint8_t version);

}  // namespace kvx
