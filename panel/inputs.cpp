/*
 * Asks for readings of the unit's inputs and colours the panels from the model. The button only
 * passes the request to the model; the panels change when GroupChanged reports the inputs group
 * and Show reads the state back. A context menu, opened by mouse or menu key, leads to the
 * timeline window, which draws from the recorder held here.
 */
#include "panel/inputs.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <utility>
#include <vector>

#include "panel/inputs_timeline_window.h"
#include "session/unit_model.h"
#include "widgets/colors.h"
#include "widgets/group_host.h"
#include "widgets/widget_events.h"

namespace kvx {
namespace {

std::vector<QWidget*> Panels(const Inputs::Controls& c) {
  std::vector<QWidget*> panels{c.inputPanels.begin(), c.inputPanels.end()};
  panels.push_back(c.fabInputPanel);
  return panels;
}

}  // namespace

// look_ is built from c_, so c_ must stay declared before it in the class.
Inputs::Inputs(GroupHost& host, const Controls& controls, const Timings& timings, LocalClock clock)
    : host_(host), c_(controls), look_(Panels(c_)), recorder_(host.model(), timings, std::move(clock)) {
  connect(c_.readInputsButton, &QPushButton::clicked, this, Guard(host_, [this] { ReadInputs(); }));
  connect(&host_.model(), &UnitModel::GroupChanged, this, [this](UnitGroup group, bool) {
    if (group == UnitGroup::kInputs) Show();
  });
  // The group box and its panels; the button keeps a menu of its own.
  c_.inputsGroup->installEventFilter(this);
  for (QWidget* panel : Panels(c_)) panel->installEventFilter(this);
  // From the keyboard: the menu key on "Odczyt", the group's one control
  // that takes the focus.
  new MenuKeyHook(c_.readInputsButton, Guard<const QPoint&>(host_, [this](const QPoint& at) { ShowContextMenu(at); }));
}

// The timeline window keeps a reference to recorder_, so it has to go before the members do. If
// its parent has already deleted it, the QPointer is null and the delete does nothing.
Inputs::~Inputs() { delete timeline_; }

bool Inputs::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
  const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
  Guard(host_, [this, at] { ShowContextMenu(at); })();
  // Consumed here: passed on, a panel's event could reach the group box, which has the same
  // filter, and open a second menu.
  return true;
}

void Inputs::ShowContextMenu(const QPoint& at) {
  auto* menu = new QMenu(c_.inputsGroup);
  // popup() returns at once, so the menu has to outlive this call and delete itself on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* timeline = menu->addAction(tr("Przebieg wejść"));
  connect(timeline, &QAction::triggered, this, Guard(host_, [this] { ShowTimeline(); }));
  menu->popup(at);
}

void Inputs::ShowTimeline() {
  if (timeline_.isNull()) timeline_ = new InputsTimelineWindow(host_, recorder_, c_.inputsGroup->window());
  timeline_->show();
  timeline_->raise();
  timeline_->activateWindow();
}

void Inputs::ReadInputs() { host_.model().ReadInputs(); }

void Inputs::Show() {
  const UnitModel& model = host_.model();
  // Before the first reading the panels show neither state.
  if (const std::optional<InputStates>& inputs = model.inputs()) {
    SetColor(c_.fabInputPanel, ColorRole::kPanel, inputs->fab_active ? kOnColor : kOffColor);
    for (size_t n = 0; n < c_.inputPanels.size(); ++n) {
      SetColor(c_.inputPanels[n], ColorRole::kPanel, inputs->input_active[n] ? kOnColor : kOffColor);
    }
  }
  if (model.state(UnitGroup::kInputs).stale) {
    look_.MarkStale();
  } else {
    look_.MarkCurrent();
  }
}

}  // namespace kvx
