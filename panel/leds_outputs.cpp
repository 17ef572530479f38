#include "panel/leds_outputs.h"

#include <QLabel>
#include <QPushButton>

#include "registers/register_map.h"
#include "session/session.h"
#include "widgets/colors.h"
#include "widgets/group_host.h"
#include "widgets/widget_events.h"

namespace kvx {
namespace {

// 3 is no state the window steps through: shown as off, written back as read.
const QColor& LedColor(uint8_t state) {
  switch (state) {
    case 1: return kLedGreenColor;
    case 2: return kLedRedColor;
    default: return kLedDarkColor;
  }
}

const QColor& OutputColor(bool on) { return on ? kOnColor : kOffColor; }

}  // namespace

LedsOutputs::LedsOutputs(GroupHost& host, const Controls& controls)
    : host_(host),
      c_(controls),
      leds_{c_.writeLedsButton, c_.writeLedsButton->text(), StaleLook({c_.ledPanels.begin(), c_.ledPanels.end()})},
      outputs_{c_.writeOutputsButton, c_.writeOutputsButton->text(),
               StaleLook({c_.outputPk1Panel, c_.outputPk2Panel, c_.output12vPanel})} {
  for (size_t n = 0; n < c_.ledPanels.size(); ++n) {
    new EventHook(c_.ledPanels[n], QEvent::MouseButtonRelease, Guard(host_, [this, n] { StepLed(n); }));
  }
  connect(c_.writeLedsButton, &QPushButton::clicked, this, Guard(host_, [this] { WriteLeds(); }));
  new EventHook(c_.outputPk1Panel, QEvent::MouseButtonRelease,
                Guard(host_, [this] { SwitchOutput(pk1_, c_.outputPk1Panel); }));
  new EventHook(c_.outputPk2Panel, QEvent::MouseButtonRelease,
                Guard(host_, [this] { SwitchOutput(pk2_, c_.outputPk2Panel); }));
  new EventHook(c_.output12vPanel, QEvent::MouseButtonRelease,
                Guard(host_, [this] { SwitchOutput(v12_, c_.output12vPanel); }));
  connect(c_.writeOutputsButton, &QPushButton::clicked, this, Guard(host_, [this] { WriteOutputs(); }));
}

void LedsOutputs::StepLed(size_t index) {
  uint8_t& state = led_state_[index];
  state = static_cast<uint8_t>((state + 1) % 3);
  // The colour steps from the colour the panel has: grey, lime, red, grey.
  QLabel* panel = c_.ledPanels[index];
  const QColor present = ColorOf(panel, ColorRole::Panel);
  if (present == kLedGreenColor) SetColor(panel, ColorRole::Panel, kLedRedColor);
  else if (present == kLedRedColor) SetColor(panel, ColorRole::Panel, kLedDarkColor);
  else if (present == kLedDarkColor) SetColor(panel, ColorRole::Panel, kLedGreenColor);
  ShowUnwritten(leds_, true);
}

void LedsOutputs::WriteLeds() {
  host_.session().SendRequest(kWriteMultipleRegisters, LedRegister, WritePayload(LedsWord()));
}

void LedsOutputs::SwitchOutput(bool& output, QLabel* panel) {
  output = !output;
  SetColor(panel, ColorRole::Panel, OutputColor(output));
  ShowUnwritten(outputs_, true);
}

void LedsOutputs::WriteOutputs() {
  host_.session().SendRequest(kWriteMultipleRegisters, OutputRegister, WritePayload(OutputsWord()));
}

uint16_t LedsOutputs::LedsWord() const { return LedWord(led_state_); }

uint16_t LedsOutputs::OutputsWord() const { return OutputWord(pk1_, pk2_, v12_); }

void LedsOutputs::ShowLeds(const LedReading& reading, bool asked) {
  if (leds_.unwritten && !asked) return;
  led_state_ = reading.led_state;
  for (size_t n = 0; n < c_.ledPanels.size(); ++n) SetColor(c_.ledPanels[n], ColorRole::Panel, LedColor(led_state_[n]));
  ShowUnwritten(leds_, false);
  leds_.look.MarkCurrent();
}

void LedsOutputs::ShowOutputs(const OutputReading& reading, bool asked) {
  if (outputs_.unwritten && !asked) return;
  pk1_ = reading.pk1;
  pk2_ = reading.pk2;
  v12_ = reading.v12;
  SetColor(c_.outputPk1Panel, ColorRole::Panel, OutputColor(pk1_));
  SetColor(c_.outputPk2Panel, ColorRole::Panel, OutputColor(pk2_));
  SetColor(c_.output12vPanel, ColorRole::Panel, OutputColor(v12_));
  ShowUnwritten(outputs_, false);
  outputs_.look.MarkCurrent();
}

// An echo of an earlier word leaves the changes made since it unwritten.
void LedsOutputs::LedsWritten(uint16_t word) {
  if (word != LedsWord()) return;
  ShowUnwritten(leds_, false);
  leds_.look.MarkCurrent();
}

void LedsOutputs::OutputsWritten(uint16_t word) {
  if (word != OutputsWord()) return;
  ShowUnwritten(outputs_, false);
  outputs_.look.MarkCurrent();
}

void LedsOutputs::MarkStale() {
  leds_.look.MarkStale();
  outputs_.look.MarkStale();
}

void LedsOutputs::ShowUnwritten(Group& group, bool unwritten) {
  group.unwritten = unwritten;
  group.write_button->setText(unwritten ? group.write_text + QStringLiteral(" *") : group.write_text);
  group.write_button->setToolTip(unwritten ? tr("Zmiany nie są jeszcze zapisane w KVX") : QString());
}

}  // namespace kvx
