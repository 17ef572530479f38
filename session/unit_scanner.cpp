#include "session/unit_scanner.h"

#include <stdexcept>
#include <variant>

#include "link/function_codes.h"
#include "link/request_frame.h"
#include "registers/register_map.h"
#include "registers/response_decision.h"
#include "session/com_port.h"
#include "session/session.h"

namespace kvx {

UnitScanner::UnitScanner(Session& session, QObject* parent) : QObject(parent), session_(session) {}

UnitScanner::~UnitScanner() {
  if (running_) End(ScanEnd::kCancelled, false);
}

void UnitScanner::Start(uint8_t from, uint8_t to) {
  if (running_) return;
  if (from < kFirstAddress || to > kLastAddress || from > to) {
    throw std::invalid_argument("the addresses to scan must lie within 1..247, the first not above the last");
  }
  running_ = true;
  from_ = from;
  to_ = to;
  next_ = from;
  found_.clear();
  probe_.clear();
  probe_on_line_ = false;
  saved_answer_time_ = session_.AnswerTime();
  saved_attempts_ = session_.Attempts();
  session_.SetAnswerTime(session_.timings().scan_answer_time);
  session_.SetAttempts(1);
  connections_ = {
      connect(&session_, &Session::FrameSent, this,
              [this](const Bytes& frame) { probe_on_line_ = !probe_.empty() && frame == probe_; }),
      connect(&session_, &Session::ProbeAnswered, this,
              [this](uint8_t function_code, const Bytes& data) { TakeAnswer(function_code, data); }),
      connect(&session_, &Session::Unanswered, this, [this](const Bytes& request, bool) { TakeSilence(request); }),
      connect(&session_, &Session::LineLost, this, [this] { End(ScanEnd::kLineLost, true); }),
  };
  try {
    AskNext();
  } catch (...) {
    End(ScanEnd::kLineLost, false);
    throw;
  }
}

void UnitScanner::Cancel() {
  if (running_) End(ScanEnd::kCancelled, true);
}

void UnitScanner::AskNext() {
  // STOP ends the scan too: the port is about to close.
  if (!session_.IsOpen()) {
    End(ScanEnd::kLineLost, true);
    return;
  }
  if (next_ > to_) {
    End(ScanEnd::kDone, true);
    return;
  }
  probe_address_ = next_++;
  const Bytes payload = ReadPayload(kOneRegister);
  probe_ = BuildRequestFrame(static_cast<uint8_t>(probe_address_), kReadHoldingRegisters, DeviceRegister, payload);
  emit Progressed(probe_address_ - from_ + 1, to_ - from_ + 1, probe_address_);
  // The request is built with the slave address at once; the session's own
  // comes back before anything else can see the change.
  const uint8_t own_address = session_.SlaveAddress();
  session_.SetSlaveAddress(static_cast<uint8_t>(probe_address_));
  try {
    session_.SendRequest(kReadHoldingRegisters, DeviceRegister, payload, RequestKind::kProbe);
  } catch (...) {
    session_.SetSlaveAddress(own_address);
    throw;
  }
  session_.SetSlaveAddress(own_address);
}

void UnitScanner::TakeAnswer(uint8_t function_code, const Bytes& data) {
  if (!probe_on_line_) return;
  probe_on_line_ = false;
  const ResponseAction action = DecideResponse(
      function_code, data, LatestRequestOf(kReadHoldingRegisters, DeviceRegister, ReadPayload(kOneRegister)));
  // A refusal still shows that a unit sits there, though it tells nothing more.
  FoundUnit unit{static_cast<uint8_t>(probe_address_), {}, -1};
  if (const auto* reading = std::get_if<DeviceReading>(&action)) {
    unit.firmware_version = reading->firmware_version;
    unit.mode_index = reading->mode_index;
  }
  found_.push_back(unit);
  emit UnitFound(unit);
  Continue();
}

void UnitScanner::TakeSilence(const Bytes& request) {
  if (request != probe_) return;
  probe_on_line_ = false;
  Continue();
}

void UnitScanner::Continue() {
  if (!running_) return;
  try {
    AskNext();
  } catch (const ComPortError&) {
    End(ScanEnd::kLineLost, true);
  }
}

void UnitScanner::End(ScanEnd end, bool tell) {
  if (!running_) return;
  running_ = false;
  for (const QMetaObject::Connection& connection : connections_) disconnect(connection);
  connections_.clear();
  probe_on_line_ = false;
  session_.SetAnswerTime(saved_answer_time_);
  session_.SetAttempts(saved_attempts_);
  if (tell) emit Finished(end);
}

}  // namespace kvx
