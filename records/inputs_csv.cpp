/*
 * Builds the text row by row: InputsCsv takes the first sample's time as zero, and AddRow writes
 * each stored sample, then the gap that is due but not stored, against it.
 */
#include "records/inputs_csv.h"

#include <cstdio>
#include <optional>

namespace kvx {
namespace {

// Division and remainder of whole milliseconds, so nothing is rounded: 12400 gives "12.400", 5
// gives "0.005".
std::string SecondsText(std::chrono::milliseconds since_first) {
  const long long ms = since_first.count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", ms / 1000, ms % 1000);
  return text;
}

void AddRow(std::string& csv, const InputsSample& sample, std::chrono::milliseconds first) {
  csv += SecondsText(sample.time() - first);
  csv += ',';
  csv += IsoTimeWithOffset(DateTimeOf(sample.local_time())).toStdString();
  for (size_t lane = 0; lane < InputsSample::kLanes; ++lane) {
    csv += ',';
    // The comma is already written, so a gap's row keeps all its columns.
    if (!sample.IsGap()) csv += sample.Active(lane) ? '1' : '0';
  }
  csv += '\n';
}

}  // namespace

std::string InputsCsv(const InputsRecord& record, std::chrono::milliseconds now) {
  std::string csv = "time,local_time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n";
  const auto& samples = record.samples();
  if (samples.empty()) return csv;
  const std::chrono::milliseconds first = samples.front().time();
  for (const InputsSample& sample : samples) AddRow(csv, sample, first);
  if (const std::optional<InputsSample> gap = record.GapAfterNewest(now)) AddRow(csv, *gap, first);
  return csv;
}

}  // namespace kvx
