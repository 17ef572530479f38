#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "session/timings.h"
#include "stationscreen/station_start.h"

namespace kvx {

class Desktop;
class PortListSource;
class StationForm;
class StationScreen;

// The station's own name, in the language installed: the title of its
// screen, its form and its boxes ("Stacja KVX").
QString StationName();

// Starts the station screen as kvx --station asks: at once from the
// arguments, or from the start form (asked for, or when the file or the
// ports are missing), which shows what is wrong with what was filled in and
// stays open until a station starts or it is cancelled. A station that
// cannot start from the command line is told on standard error and in a
// box. Ended is told once, with kvx's exit code, when the screen or the
// form closes. desktop's boxes are the station's, titled with StationName().
class StationLauncher : public QObject {
  Q_OBJECT

 public:
  StationLauncher(Desktop& desktop, const PortListSource& ports, const Timings& timings);
  ~StationLauncher() override;

  void Launch(const StationArguments& arguments, bool form);
  // The screen, once the station runs; null before.
  StationScreen* screen() const { return screen_.get(); }

 signals:
  void Ended(int exit_code);

 private:
  void ShowForm(const StationArguments& arguments);
  // The station's screen, shown and running; false when the arguments
  // would not start one, told in a box over parent.
  bool Start(const StationArguments& arguments, QWidget* parent);

  Desktop& desktop_;
  const PortListSource& ports_;
  Timings timings_;
  std::unique_ptr<StationForm> form_;
  std::unique_ptr<StationScreen> screen_;
};

}  // namespace kvx
