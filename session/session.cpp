#include "session/session.h"

#include <stdexcept>
#include <utility>

#include "session/guarded.h"
#include "session/line_lease.h"

namespace kvx {

Session::Session(PortMaker make_port, ExceptionSink& failures, const Timings& timings)
    : timings_(timings),
      failures_(failures),
      line_(std::move(make_port), failures, timings, [this] { return exchange_.AnswerDue(); }),
      exchange_(line_, failures, timings),
      auto_reader_(line_, exchange_, timings) {
  connect(&line_, &SessionLine::Received, this,
          Guarded<const QByteArray&>(failures_, [this](const QByteArray& bytes) { exchange_.Receive(bytes); }));
  connect(&line_, &SessionLine::Fresh, this, [this] { exchange_.ForgetHeld(); });
  connect(&line_, &SessionLine::PortChanging, this, [this] { exchange_.Drop(); });
  // In this order: the reading stops, then every request ends, then the
  // state says closed.
  connect(&line_, &SessionLine::ClosingNow, this, [this] {
    auto_reader_.Stop();
    exchange_.Drop();
  });
  connect(&line_, &SessionLine::Connected, this, Guarded(failures_, [this] {
    exchange_.ResetSilence();
    // What was asked while connecting goes out once the line is quiet.
    exchange_.ListenFirst();
    exchange_.SendWaiting();
  }));
  connect(&line_, &SessionLine::Lost, this, [this](const QString& message) {
    exchange_.ResetSilence();
    emit LineLost(message);
  });
  connect(&line_, &SessionLine::StateChanged, this, &Session::StateChanged);
  connect(&line_, &SessionLine::PortSwitched, this, &Session::PortSwitched);
  connect(&exchange_, &Exchange::Traffic, this, &Session::Traffic);
  connect(&exchange_, &Exchange::Frame, this, &Session::Frame);
  connect(&exchange_, &Exchange::SilenceChanged, this, &Session::SilenceChanged);
  connect(&exchange_, &Exchange::AnsweredLate, this, &Session::AnsweredLate);
  connect(&auto_reader_, &AutoReader::Sent, this, &Session::AutoReadSent);
  connect(&auto_reader_, &AutoReader::Stopped, this, &Session::AutoReadStopped);
}

// The parts go before the QObject that connects them: nothing the port says
// while it closes may reach a part already gone.
Session::~Session() { QObject::disconnect(&line_, nullptr, this, nullptr); }

void Session::Open() {
  line_.Open();
  if (line_.State() == ConnectionState::kOpen) exchange_.ResetSilence();
}

void Session::Close(std::optional<std::chrono::milliseconds> at_most) {
  auto_reader_.Stop();
  exchange_.ResetSilence();
  line_.Close(at_most);
}

UnitReply* Session::Send(const UnitRequest& request, const Judging& judging) {
  if (judging.kind == RequestKind::kCommand && !exchange_.Leased()) auto_reader_.Stop();
  return exchange_.Send(request, judging);
}

std::unique_ptr<LineLease> Session::LeaseLine() {
  if (exchange_.Leased()) throw std::logic_error("the line is leased already");
  // No automatic read may reach a unit in its bootloader.
  auto_reader_.Stop();
  return std::make_unique<LineLease>(exchange_);
}

}  // namespace kvx
