#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>

#include "registers/unit_answer.h"
#include "session/guarded.h"
#include "session/session.h"
#include "session/unit_model.h"
#include "station/failure.h"
#include "station/line_opener.h"
#include "station/unit_options.h"

namespace kvx {

// One unit on one port, for kvxctl's commands and the station's ports: the
// session with the run's timings, the answer time given and the link's
// retries. Whatever ends the conversation badly (no answer after the
// retries, a refusal, a lost line, a failed write) is reported once, by
// Failed, with how it ends.
class UnitLink : public QObject, public ExceptionSink {
  Q_OBJECT

 public:
  static constexpr int kAttempts = 3;  // the request and two retries

  // Opens the port; PortOpenError when it will not.
  explicit UnitLink(const UnitOptions& unit);
  ~UnitLink() override;

  const QString& port_name() const { return port_name_; }
  Session& session() { return session_; }
  // What the unit has said, as the window keeps it.
  UnitModel& model() { return model_; }
  // The unit's address, as given on the command line.
  BusAddress address() const { return session_.UnitAddress(); }

  // The reply's answer goes to answered; a refusal, no answer after the
  // retries, or a lost line fail the link. So does what answered throws, as
  // FailureOf tells it: a front end's own failure is its to catch.
  void Follow(UnitReply* reply, std::function<void(const UnitAnswer&)> answered);

  void HandleException(std::exception_ptr failure) override;

 signals:
  void Failed(const kvx::StationFailure& failure);

 private:
  void Fail(const StationFailure& failure);

  QString port_name_;
  LineOpener opener_;
  Session session_;
  UnitModel model_;
  bool failed_ = false;
};

}  // namespace kvx
