#pragma once

#include <QObject>

#include "locale/local_time.h"
#include "records/inputs_record.h"
#include "session/timings.h"

namespace kvx {

class UnitModel;

// Records the inputs as the unit model learns them, each at the local time
// of the clock given: every reading is a sample, even one that changed
// nothing (the automatic reading, "Odczyt", START's read); when the inputs
// go stale (the unit silent, STOP, a lost line, another port or unit) the
// readings stopped coming, and that is a gap. Readings more than two
// periods of the automatic reading apart have a gap between them too (see
// InputsRecord). It asks the unit for nothing.
class InputsRecorder : public QObject {
  Q_OBJECT

 public:
  InputsRecorder(const UnitModel& model, const Timings& timings, LocalClock clock);

  const InputsRecord& record() const { return record_; }
  LocalTime Now() const { return LocalTimeOf(clock_()); }

 signals:
  // A sample or a gap was added.
  void Recorded();

 private:
  void Follow(bool value_read);

  const UnitModel& model_;
  LocalClock clock_;
  InputsRecord record_;
};

}  // namespace kvx
