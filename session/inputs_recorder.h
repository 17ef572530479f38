#pragma once

#include <QObject>
#include <chrono>
#include <functional>

#include "session/inputs_record.h"

namespace kvx {

class UnitModel;

// The time samples are taken at; tests pass their own, so that ten minutes
// pass at once.
using Clock = std::function<std::chrono::milliseconds()>;
Clock SteadyClock();

// Records the inputs as the unit model learns them: every reading is a
// sample, even one that changed nothing (the automatic reading, "Odczyt",
// START's read); when the inputs go stale (the unit silent, STOP, a lost
// line, another port or unit) the readings stopped coming, and that is a
// gap. It asks the unit for nothing.
class InputsRecorder : public QObject {
  Q_OBJECT

 public:
  InputsRecorder(const UnitModel& model, Clock clock);

  const InputsRecord& record() const { return record_; }
  std::chrono::milliseconds Now() const { return clock_(); }

 signals:
  // A sample or a gap was added.
  void Recorded();

 private:
  void Follow(bool value_read);

  const UnitModel& model_;
  Clock clock_;
  InputsRecord record_;
};

}  // namespace kvx
