#include "session/unit_scanner.h"

#include <limits>
#include <stdexcept>
#include <variant>

#include "registers/request_catalogue.h"
#include "session/session.h"

namespace kvx {

UnitScanner::UnitScanner(Session& session, QObject* parent) : QObject(parent), session_(session) {}

UnitScanner::~UnitScanner() {
  if (running_) End(ScanEnd::kCancelled, false);
}

void UnitScanner::Start(uint8_t from, uint8_t to) {
  if (running_) return;
  static_assert(kLastAddress == std::numeric_limits<uint8_t>::max(), "every address a byte holds is asked");
  if (from < kFirstAddress || from > to) {
    throw std::invalid_argument("the addresses to scan must lie within 1..255, the first not above the last");
  }
  running_ = true;
  from_ = from;
  to_ = to;
  next_ = from;
  found_.clear();
  probe_.clear();
  // Held for this scan only: End disconnects it, or each further scan would add another handler.
  line_lost_ = connect(&session_, &Session::LineLost, this, [this] { End(ScanEnd::kLineLost, true); });
  AskNext();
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
  const int address = next_++;
  emit Progressed(address - from_ + 1, to_ - from_ + 1, address);
  UnitReply* probe = session_.Send(requests::ReadDevice(BusAddress(static_cast<uint8_t>(address))),
                                   {RequestKind::kProbe, session_.timings().scan_answer_time, 1});
  probe_ = probe;
  connect(probe, &UnitReply::Finished, this, [this, probe] {
    if (probe == probe_) TakeReply(*probe);
  });
}

void UnitScanner::TakeReply(const UnitReply& reply) {
  probe_.clear();
  switch (*reply.end()) {
    case ReplyEnd::kAnswered:
    case ReplyEnd::kRefused: {
      // A refusal still shows that a unit sits there, though it tells nothing more.
      FoundUnit unit{reply.request().address(), std::nullopt};
      if (const auto* read = std::get_if<ReadAnswer>(&reply.answer())) unit.device = read->device;
      found_.push_back(unit);
      emit UnitFound(unit);
      Continue();
      return;
    }
    case ReplyEnd::kUnanswered:
      Continue();
      return;
    case ReplyEnd::kLineLost:
      End(ScanEnd::kLineLost, true);
      return;
  }
}

void UnitScanner::Continue() {
  // A slot of UnitFound may have cancelled the scan just before this.
  if (!running_) return;
  AskNext();
}

void UnitScanner::End(ScanEnd end, bool tell) {
  if (!running_) return;
  // Cleared before Finished is emitted, so that a slot can start the next scan from there.
  running_ = false;
  disconnect(line_lost_);
  probe_.clear();
  if (tell) emit Finished(end);
}

}  // namespace kvx
