/*
 * Carries requests to one unit and turns the bytes that come back into checked answers.
 * SendRequest clears the receiver, notes the request and starts the answer watch before writing;
 * received chunks pass through ComPortRxChar into the receiver, and ParseResponse emits what is
 * complete. Sends, answers and timeouts all end in Report, which keeps the single timer in step
 * with the watch's deadline.
 */
#include "connection/session.h"

#include <QCoreApplication>
#include <algorithm>

#include "connection/com_port.h"
#include "connection/guarded.h"
#include "connection/qt_bytes.h"
#include "link/answer_watch.h"
#include "link/request_frame.h"

namespace kvx {

Session::Session(ComPort& port, ExceptionSink& failures) : port_(port) {
  connect(&port_, &ComPort::RxChar, this, Guarded<int>(failures, [this](int count) { ComPortRxChar(count); }));
  connect(&port_, &ComPort::LineLost, this, &Session::LineLost);
  answer_timer_.setSingleShot(true);
  answer_timer_.setTimerType(Qt::PreciseTimer);
  connect(&answer_timer_, &QTimer::timeout, this,
          [this] { Report(answer_watch_.TimePassed(AnswerWatch::Clock::now())); });
}

void Session::SendRequest(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload,
                          RequestKind kind) {
  // Whatever was held belongs to an older answer.
  receiver_.Reset();
  latest_request_ = LatestRequestOf(function_code, register_address, payload);
  const Bytes frame = BuildRequestFrame(slave_address_, function_code, register_address, payload);
  if (slave_address_ == kBroadcastAddress) kind = RequestKind::kBroadcast;
  // Reported before waiting_request_ is replaced, so an Unanswered emitted here still carries the
  // previous request's frame.
  Report(answer_watch_.RequestSent(kind, AnswerWatch::Clock::now()));
  waiting_request_ = frame;
  port_.WriteStr(ToQByteArray(frame));
  emit FrameSent(frame);
  // Receive events can run inside this call, so the answer may already have been emitted when
  // SendRequest returns.
  QCoreApplication::processEvents();
}

// Neither the receiver nor the answer watch is touched, so no answer is awaited for such a frame.
void Session::SendFrame(std::span<const uint8_t> frame) {
  port_.WriteStr(ToQByteArray(frame));
  emit FrameSent(Bytes(frame.begin(), frame.end()));
}

void Session::ComPortRxChar(int count) {
  // Set before the read, so that a read that throws does not leave an older byte standing as the
  // last one.
  receiver_.SetLastRxChar('.');
  const QByteArray chunk = port_.ReadStr(count);
  receiver_.Append(AsBytes(chunk));
  emit BytesReceived(receiver_.RxBuffer());
  QCoreApplication::processEvents();
  ParseResponse();
}

void Session::ParseResponse() {
  // One chunk may bring more than one answer.
  while (std::optional<Response> response = receiver_.ParseResponse(slave_address_)) {
    // The watch is settled first: a slot of Answered may send the next request, whose waiting must
    // not be ended by this answer.
    Report(answer_watch_.Answered());
    emit Answered(response->function_code, response->data, latest_request_);
  }
}

void Session::ResetAnswerWatch() {
  answer_watch_.Reset();
  answer_timer_.stop();
}

void Session::Report(const AnswerWatch::Finding& finding) {
  if (const auto deadline = answer_watch_.Deadline()) {
    // Rounded up so that the timer does not fire ahead of the deadline: 12.3 ms left starts 13 ms.
    // A deadline already past gives 0, since a timer takes no negative interval.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - AnswerWatch::Clock::now());
    answer_timer_.start(std::max(left, std::chrono::milliseconds{0}));
  } else {
    answer_timer_.stop();
  }
  if (finding.request_unanswered) emit Unanswered(waiting_request_);
  if (finding.silent) emit SilenceChanged(*finding.silent);
}

}  // namespace kvx
