#include "panel/inputs.h"

#include <QLabel>
#include <QPushButton>
#include <vector>

#include "registers/register_map.h"
#include "session/session.h"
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
}

void Inputs::ReadInputs() {
  host_.session().SendRequest(kReadHoldingRegisters, InputRegister, ReadPayload(kOneRegister));
}

void Inputs::ShowReading(const InputReading& reading) {
  SetColor(c_.fabInputPanel, ColorRole::Panel, reading.fab_active ? kOnColor : kOffColor);
  for (size_t n = 0; n < c_.inputPanels.size(); ++n) {
    SetColor(c_.inputPanels[n], ColorRole::Panel, reading.input_active[n] ? kOnColor : kOffColor);
  }
  look_.MarkCurrent();
}

void Inputs::MarkStale() { look_.MarkStale(); }

}  // namespace kvx
