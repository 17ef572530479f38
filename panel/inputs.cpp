#include "panel/inputs.h"

#include <QLabel>
#include <QPushButton>
#include <vector>

#include "registers/register_map.h"
#include "session/unit_model.h"
#include "widgets/colors.h"
#include "widgets/group_host.h"

namespace kvx {
namespace {

std::vector<QWidget*> Panels(const Inputs::Controls& c) {
  std::vector<QWidget*> panels{c.inputPanels.begin(), c.inputPanels.end()};
  panels.push_back(c.fabInputPanel);
  return panels;
}

}  // namespace

Inputs::Inputs(GroupHost& host, const Controls& controls) : host_(host), c_(controls), look_(Panels(c_)) {
  connect(c_.readInputsButton, &QPushButton::clicked, this, Guard(host_, [this] { ReadInputs(); }));
  connect(&host_.model(), &UnitModel::GroupChanged, this, [this](UnitGroup group, bool) {
    if (group == UnitGroup::kInputs) Show();
  });
}

void Inputs::ReadInputs() {
  UnitModel& model = host_.model();
  model.Send(UnitRequest::Read(model.address(), InputRegister, kOneRegister));
}

void Inputs::Show() {
  const UnitModel& model = host_.model();
  // Before the first reading the panels show neither state.
  if (const std::optional<InputStates>& inputs = model.inputs()) {
    SetColor(c_.fabInputPanel, ColorRole::Panel, inputs->fab_active ? kOnColor : kOffColor);
    for (size_t n = 0; n < c_.inputPanels.size(); ++n) {
      SetColor(c_.inputPanels[n], ColorRole::Panel, inputs->input_active[n] ? kOnColor : kOffColor);
    }
  }
  if (model.state(UnitGroup::kInputs).stale) {
    look_.MarkStale();
  } else {
    look_.MarkCurrent();
  }
}

}  // namespace kvx
