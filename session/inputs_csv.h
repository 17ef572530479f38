#pragma once

#include <string>

#include "session/inputs_record.h"

namespace kvx {

// The record as CSV: a header "time,IN1,...,IN8,FAB", then one line a
// sample, oldest first. The time is in seconds from the first sample, with
// milliseconds ("12.400"); an input is 1 when active, 0 when not. A gap (no
// reading came) has its time and empty cells.
std::string InputsCsv(const InputsRecord& record);

}  // namespace kvx
