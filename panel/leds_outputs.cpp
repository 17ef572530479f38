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
    case 1: return clLime;
    case 2: return clRed;
    default: return clGray;
  }
}

const QColor& OutputColor(bool on) { return on ? clRed : clLime; }

}  // namespace

LedsOutputs::LedsOutputs(GroupHost& host, const Controls& controls)
    : host_(host),
      c_(controls),
      leds_{c_.Button7, c_.Button7->text(), StaleLook({c_.P.begin(), c_.P.end()})},
      outputs_{c_.Button8, c_.Button8->text(), StaleLook({c_.PanelPK1, c_.PanelPK2, c_.PanelZAL})} {
  for (size_t n = 0; n < c_.P.size(); ++n) {
    new EventHook(c_.P[n], QEvent::MouseButtonRelease, Guard(host_, [this, n] { StepLed(n); }));
  }
  connect(c_.Button7, &QPushButton::clicked, this, Guard(host_, [this] { WriteLeds(); }));
  new EventHook(c_.PanelPK1, QEvent::MouseButtonRelease, Guard(host_, [this] { SwitchOutput(pk1_, c_.PanelPK1); }));
  new EventHook(c_.PanelPK2, QEvent::MouseButtonRelease, Guard(host_, [this] { SwitchOutput(pk2_, c_.PanelPK2); }));
  new EventHook(c_.PanelZAL, QEvent::MouseButtonRelease, Guard(host_, [this] { SwitchOutput(v12_, c_.PanelZAL); }));
  connect(c_.Button8, &QPushButton::clicked, this, Guard(host_, [this] { WriteOutputs(); }));
}

void LedsOutputs::StepLed(size_t index) {
  uint8_t& state = led_state_[index];
  state = static_cast<uint8_t>((state + 1) % 3);
  // The colour steps from the colour the panel has: grey, lime, red, grey.
  QLabel* panel = c_.P[index];
  const QColor present = ColorOf(panel, ColorRole::Panel);
  if (present == clLime) SetColor(panel, ColorRole::Panel, clRed);
  else if (present == clRed) SetColor(panel, ColorRole::Panel, clGray);
  else if (present == clGray) SetColor(panel, ColorRole::Panel, clLime);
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
  for (size_t n = 0; n < c_.P.size(); ++n) SetColor(c_.P[n], ColorRole::Panel, LedColor(led_state_[n]));
  ShowUnwritten(leds_, false);
  leds_.look.MarkCurrent();
}

void LedsOutputs::ShowOutputs(const OutputReading& reading, bool asked) {
  if (outputs_.unwritten && !asked) return;
  pk1_ = reading.pk1;
  pk2_ = reading.pk2;
  v12_ = reading.v12;
  SetColor(c_.PanelPK1, ColorRole::Panel, OutputColor(pk1_));
  SetColor(c_.PanelPK2, ColorRole::Panel, OutputColor(pk2_));
  SetColor(c_.PanelZAL, ColorRole::Panel, OutputColor(v12_));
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
