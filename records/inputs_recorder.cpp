#include "records/inputs_recorder.h"

#include <utility>

#include "session/unit_model.h"

namespace kvx {

InputsRecorder::InputsRecorder(const UnitModel& model, const Timings& timings, LocalClock clock)
    : model_(model), clock_(std::move(clock)), record_(timings.auto_read_period) {
  connect(&model_, &UnitModel::GroupChanged, this, [this](UnitGroup group, bool value_read) {
    if (group == UnitGroup::kInputs) Follow(value_read);
  });
}

void InputsRecorder::Follow(bool value_read) {
  // The model reports the inputs answered with value_read, and nothing
  // else does: a pending or refused read changes no sample.
  if (value_read && model_.inputs()) {
    record_.Record(Now(), *model_.inputs());
  } else if (model_.state(UnitGroup::kInputs).stale) {
    record_.RecordGap(Now());
  } else {
    return;
  }
  emit Recorded();
}

}  // namespace kvx
