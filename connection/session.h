#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <span>

#include "link/answer_watch.h"
#include "link/bytes.h"
#include "link/latest_request.h"
#include "link/response_receiver.h"

namespace kvx {

class ComPort;
class ExceptionSink;

// One unit on one port: the requests written to it, the answers reassembled
// and checked, and all traffic reported. The window and a command line share
// it; it shows nothing itself.
class Session : public QObject {
  Q_OBJECT

 public:
  // Failures of the receive path (a read that fails) go to failures.
  Session(ComPort& port, ExceptionSink& failures);

  ComPort& port() { return port_; }

  // The slave every request goes to.
  uint8_t SlaveAddress() const { return slave_address_; }
  void SetSlaveAddress(uint8_t address) { slave_address_ = address; }

  // Writes one request to SlaveAddress(). Only bytes that arrive from now on
  // can answer it, and a read answer is applied by register_address. Pending
  // events are processed once it is written, as the design's request does.
  // Automatic reading sends kPolling; a request to address 0 is a broadcast
  // whatever kind it is given.
  void SendRequest(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload,
                   RequestKind kind = RequestKind::kCommand);
  // A frame of another protocol (the bootloader's), written and reported as
  // it stands.
  void SendFrame(std::span<const uint8_t> frame);

  // The byte of the last receive event when it brought exactly one, else '.':
  // how the bootloader's "!" is seen.
  uint8_t LastRxChar() const { return receiver_.LastRxChar(); }
  // An acknowledgement taken is taken once.
  void ClearLastRxChar() { receiver_.SetLastRxChar('.'); }

  // A new connection, or none: no request is waiting and the unit counts as
  // answering.
  void ResetAnswerWatch();

 signals:
  // Every frame written.
  void FrameSent(const kvx::Bytes& frame);
  // After each chunk received: everything held for the answer being collected.
  void BytesReceived(const kvx::Bytes& held);
  // A checked answer, with the request it is applied by.
  void Answered(uint8_t function_code, const kvx::Bytes& data, const kvx::LatestRequest& request);
  // The line failed while open: the port is already closed. Once per loss.
  void LineLost(const QString& message);
  // A request got no valid answer in time.
  void Unanswered(const kvx::Bytes& request);
  // The unit stopped answering (true) or answers again (false).
  void SilenceChanged(bool silent);

 private:
  void ComPortRxChar(int count);
  void ParseResponse();
  void Report(const AnswerWatch::Finding& finding);

  ComPort& port_;
  ResponseReceiver receiver_;
  LatestRequest latest_request_;
  uint8_t slave_address_ = 1;
  AnswerWatch answer_watch_;
  QTimer answer_timer_;
  Bytes waiting_request_;  // the request the watch waits on
};

}  // namespace kvx
