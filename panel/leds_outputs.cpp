/*
 * Ties the LED and output panels to the unit model in both directions. A click takes a copy of the
 * group's states from the model, changes one, recolours the panel and hands the whole set back;
 * the write buttons only ask the model to write. GroupChanged returns through ShowLeds or
 * ShowOutputs, which recolour panels just for a value newly read, then refresh the button and the
 * stale look. The states themselves live in the model, not here.
 */
#include "panel/leds_outputs.h"

#include <QLabel>
#include <QPushButton>

#include "session/unit_model.h"
#include "widgets/clickable_panel.h"
#include "widgets/colors.h"
#include "widgets/group_host.h"

namespace kvx {
namespace {

// 3 is no state the window steps through: shown as off, written back as read.
const QColor& LedColor(uint8_t state) {
  switch (state) {
    case 1:
      return kLedGreenColor;
    case 2:
      return kLedRedColor;
    default:
      return kLedDarkColor;
  }
}

const QColor& OutputColor(bool on) { return on ? kOnColor : kOffColor; }

}  // namespace

// c_ must stay declared before leds_ and outputs_, since both are built from it. The button texts
// are taken here, before ShowState can add a star to them.
LedsOutputs::LedsOutputs(GroupHost& host, const Controls& controls)
    : host_(host),
      c_(controls),
      leds_{c_.writeLedsButton, c_.writeLedsButton->text(), StaleLook({c_.ledPanels.begin(), c_.ledPanels.end()})},
      outputs_{c_.writeOutputsButton, c_.writeOutputsButton->text(),
               StaleLook({c_.outputPk1Panel, c_.outputPk2Panel, c_.output12vPanel})} {
  for (size_t n = 0; n < c_.ledPanels.size(); ++n) {
    // n is captured by value, so each panel keeps its own index after the loop ends.
    new ClickablePanel(c_.ledPanels[n], Guard(host_, [this, n] { StepLed(n); }));
  }
  connect(c_.writeLedsButton, &QPushButton::clicked, this, Guard(host_, [this] { host_.model().WriteLeds(); }));
  new ClickablePanel(c_.outputPk1Panel, Guard(host_, [this] { SwitchOutput(Output::kPk1, c_.outputPk1Panel); }));
  new ClickablePanel(c_.outputPk2Panel, Guard(host_, [this] { SwitchOutput(Output::kPk2, c_.outputPk2Panel); }));
  new ClickablePanel(c_.output12vPanel, Guard(host_, [this] { SwitchOutput(Output::k12V, c_.output12vPanel); }));
  connect(c_.writeOutputsButton, &QPushButton::clicked, this, Guard(host_, [this] { host_.model().WriteOutputs(); }));
  connect(&host_.model(), &UnitModel::GroupChanged, this, [this](UnitGroup group, bool value_read) {
    if (group == UnitGroup::kLeds) ShowLeds(value_read);
    if (group == UnitGroup::kOutputs) ShowOutputs(value_read);
  });
}

void LedsOutputs::StepLed(size_t index) {
  UnitModel& model = host_.model();
  LedStates leds = model.leds().value_or(LedStates{});
  uint8_t& state = leds.led_state[index];
  // 0 goes to 1, 1 to 2 and 2 back to 0; a 3 read from the unit goes to 1, which fits its dark
  // panel turning green.
  state = static_cast<uint8_t>((state + 1) % 3);
  // The colour steps from the colour the panel has: grey, lime, red, grey.
  QLabel* panel = c_.ledPanels[index];
  const QColor present = ColorOf(panel, ColorRole::kPanel);
  if (present == kLedGreenColor)
    SetColor(panel, ColorRole::kPanel, kLedRedColor);
  else if (present == kLedRedColor)
    SetColor(panel, ColorRole::kPanel, kLedDarkColor);
  else if (present == kLedDarkColor)
    SetColor(panel, ColorRole::kPanel, kLedGreenColor);
  model.ChangeLeds(leds);
}

void LedsOutputs::SwitchOutput(Output output, QLabel* panel) {
  UnitModel& model = host_.model();
  OutputStates outputs = model.outputs().value_or(OutputStates{});
  // A reference into the local copy: flipping it changes one output and leaves the other two as
  // the model had them.
  bool& on = output == Output::kPk1 ? outputs.pk1 : output == Output::kPk2 ? outputs.pk2 : outputs.v12;
  on = !on;
  SetColor(panel, ColorRole::kPanel, OutputColor(on));
  model.ChangeOutputs(outputs);
}

void LedsOutputs::ShowLeds(bool value_read) {
  const std::optional<LedStates>& leds = host_.model().leds();
  // Without a newly read value the panels keep their colours, so clicks not yet written stay
  // visible.
  if (value_read && leds) {
    for (size_t n = 0; n < c_.ledPanels.size(); ++n) {
      SetColor(c_.ledPanels[n], ColorRole::kPanel, LedColor(leds->led_state[n]));
    }
  }
  ShowState(leds_, UnitGroup::kLeds);
}

void LedsOutputs::ShowOutputs(bool value_read) {
  const std::optional<OutputStates>& outputs = host_.model().outputs();
  if (value_read && outputs) {
    SetColor(c_.outputPk1Panel, ColorRole::kPanel, OutputColor(outputs->pk1));
    SetColor(c_.outputPk2Panel, ColorRole::kPanel, OutputColor(outputs->pk2));
    SetColor(c_.output12vPanel, ColorRole::kPanel, OutputColor(outputs->v12));
  }
  ShowState(outputs_, UnitGroup::kOutputs);
}

void LedsOutputs::ShowState(Group& group, UnitGroup unit_group) {
  const GroupState& state = host_.model().state(unit_group);
  // Built from the stored text each time, so repeated changes never pile up stars.
  group.write_button->setText(state.unwritten ? group.write_text + QStringLiteral(" *") : group.write_text);
  group.write_button->setToolTip(state.unwritten ? tr("Zmiany nie są jeszcze zapisane w KVX") : QString());
  if (state.stale) {
    group.look.MarkStale();
  } else {
    group.look.MarkCurrent();
  }
}

}  // namespace kvx
