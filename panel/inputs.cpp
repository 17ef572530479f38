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
  std::vector<QWidget*> panels{c.IN.begin(), c.IN.end()};
  panels.push_back(c.PanelFAB);
  return panels;
}

}  // namespace

Inputs::Inputs(GroupHost& host, const Controls& controls) : host_(host), c_(controls), look_(Panels(c_)) {
  connect(c_.Button9, &QPushButton::clicked, this, Guard(host_, [this] { ReadInputs(); }));
}

void Inputs::ReadInputs() {
  host_.session().SendRequest(kReadHoldingRegisters, InputRegister, ReadPayload(kOneRegister));
}

void Inputs::ShowReading(const InputReading& reading) {
  SetColor(c_.PanelFAB, ColorRole::Panel, reading.fab_active ? clRed : clLime);
  for (size_t n = 0; n < c_.IN.size(); ++n) {
    SetColor(c_.IN[n], ColorRole::Panel, reading.input_active[n] ? clRed : clLime);
  }
  look_.MarkCurrent();
}

void Inputs::MarkStale() { look_.MarkStale(); }

}  // namespace kvx
