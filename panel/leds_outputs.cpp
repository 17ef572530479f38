#include "panel/leds_outputs.h"

#include <QLabel>
#include <QPushButton>

#include "session/session.h"
#include "registers/register_map.h"
#include "widgets/colors.h"
#include "widgets/group_host.h"
#include "widgets/widget_events.h"

namespace kvx {

LedsOutputs::LedsOutputs(GroupHost& host, const Controls& controls) : host_(host), c_(controls) {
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
}

void LedsOutputs::WriteLeds() {
  host_.session().SendRequest(kWriteMultipleRegisters, LedRegister, WritePayload(LedWord(led_state_)));
}

void LedsOutputs::SwitchOutput(bool& output, QLabel* panel) {
  output = !output;
  SetColor(panel, ColorRole::Panel, output ? clRed : clLime);
}

void LedsOutputs::WriteOutputs() {
  host_.session().SendRequest(kWriteMultipleRegisters, OutputRegister, WritePayload(OutputWord(pk1_, pk2_, v12_)));
}

}  // namespace kvx
