#pragma once

#include <chrono>
#include <string>

#include "records/inputs_record.h"

namespace kvx {

// The record as CSV at the time now: a header
// "time,local_time,IN1,...,IN8,FAB", then one line a sample, oldest first.
// The time is in seconds from the first sample, with milliseconds
// ("12.400"); the local time is the sample's date and time, as
// 2026-12-17T13:05:09.123+01:00; an input is 1 when active, 0 when not. A
// gap (no reading came) has its times and empty cells, the one after the
// newest reading too once it is due by now.
std::string InputsCsv(const InputsRecord& record, std::chrono::milliseconds now);

}  // namespace kvx
