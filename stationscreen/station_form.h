#pragma once

#include <QWidget>
#include <memory>

#include "stationscreen/station_start.h"

class QCloseEvent;

namespace Ui {
class StationForm;
}

namespace kvx {

class Desktop;
class PortListSource;

// The station screen's start form, for a start from the desktop's menu: the
// file, the ports (the machine's, ticked, and others typed), the version
// expected, the count and the report. Start tells what was filled in, once
// the form's own fields are filled in right; what is not is told in a box in
// the form's words, the file first. The form stays until whoever starts the
// station closes it.
class StationForm : public QWidget {
  Q_OBJECT

 public:
  StationForm(const StationArguments& given, const PortListSource& ports, Desktop& desktop, QWidget* parent = nullptr);
  ~StationForm() override;

 signals:
  void Started(const kvx::StationArguments& arguments);
  // Cancel, or the form's window closed.
  void Cancelled();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ChooseFile();
  void Start();
  StationArguments Filled() const;
  // What is wrong with what was filled in, in the form's words; empty when
  // nothing is.
  QString Problem(const StationArguments& filled) const;

  std::unique_ptr<Ui::StationForm> ui_;
  Desktop& desktop_;
  StationArguments given_;
};

}  // namespace kvx
