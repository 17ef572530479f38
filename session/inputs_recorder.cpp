#include "session/inputs_recorder.h"

#include <utility>

#include "session/unit_model.h"

namespace kvx {

Clock SteadyClock() {
  return [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  };
}

InputsRecorder::InputsRecorder(const UnitModel& model, Clock clock) : model_(model), clock_(std::move(clock)) {
  connect(&model_, &UnitModel::GroupChanged, this, [this](UnitGroup group, bool value_read) {
    if (group == UnitGroup::kInputs) Follow(value_read);
  });
}

void InputsRecorder::Follow(bool value_read) {
  // The model reports the inputs answered with value_read, and nothing
  // else does: a pending or refused read changes no sample.
  if (value_read && model_.inputs()) {
    record_.Record(clock_(), *model_.inputs());
  } else if (model_.state(UnitGroup::kInputs).stale) {
    record_.RecordGap(clock_());
  } else {
    return;
  }
  emit Recorded();
}

}  // namespace kvx
