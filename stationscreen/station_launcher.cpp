/*
 * Brings up the station screen, either straight from the arguments or by way of the start form.
 * Both ways meet in Start, which builds the station before it touches any window, so a failure
 * leaves the form open with its entries.
 */
#include "stationscreen/station_launcher.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "station/failure.h"
#include "station/failure_of.h"
#include "station/production_station.h"
#include "stationscreen/station_form.h"
#include "stationscreen/station_screen.h"
#include "widgets/desktop.h"

namespace kvx {

// The screen's title, as its form gives it.
QString StationName() { return QCoreApplication::translate("StationScreen", "Stacja KVX"); }

StationLauncher::StationLauncher(Desktop& desktop, const PortListSource& ports, const Timings& timings)
    : desktop_(desktop), ports_(ports), timings_(timings) {}

StationLauncher::~StationLauncher() = default;

void StationLauncher::Launch(const StationArguments& arguments, bool form) {
  if (form || arguments.file.isEmpty() || arguments.ports.isEmpty()) {
    ShowForm(arguments);
    return;
  }
  // With no form there is no parent, which also makes Start write the failure to standard error.
  if (!Start(arguments, nullptr)) {
    // Told from the event loop, as a window would end; with the code
    // kvxctl station ends with for the same arguments.
    QTimer::singleShot(0, this, [this] { emit Ended(static_cast<int>(StationExit::kBadSetup)); });
  }
}

void StationLauncher::ShowForm(const StationArguments& arguments) {
  form_ = std::make_unique<StationForm>(arguments, ports_, desktop_);
  connect(form_.get(), &StationForm::Started, this, [this](const StationArguments& filled) {
    if (!Start(filled, form_.get())) return;
    // This runs inside the form's own Started signal, so deleting the form at once would destroy
    // the sender while it is still emitting.
    form_.release()->deleteLater();
  });
  connect(form_.get(), &StationForm::Cancelled, this, [this] { emit Ended(static_cast<int>(StationExit::kDone)); });
  form_->show();
}

bool StationLauncher::Start(const StationArguments& arguments, QWidget* parent) {
  std::unique_ptr<ProductionStation> station;
  if (const std::optional<StationFailure> failure =
          FailureFrom({}, [&] { station = StationFrom(arguments, timings_); })) {
    if (parent == nullptr) std::fprintf(stderr, "kvx: %s\n", qPrintable(failure->message()));
    desktop_.ErrorBox(parent, failure->message());
    return false;
  }
  // Hiding sends no close event, so the form does not emit Cancelled and end the launch.
  if (form_) form_->hide();
  screen_ = std::make_unique<StationScreen>(std::move(station), desktop_);
  // Connected before Begin, so that a Closed emitted during it is not missed.
  connect(screen_.get(), &StationScreen::Closed, this, [this] { emit Ended(static_cast<int>(StationExit::kDone)); });
  screen_->show();
  screen_->Begin();
  return true;
}

}  // namespace kvx
