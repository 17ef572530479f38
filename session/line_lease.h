#pragma once

#include <QObject>
#include <span>

#include "link/bytes.h"
#include "session/exchange.h"

namespace kvx {

// The line held by one user, the firmware updater, from Session::LeaseLine
// until this goes: the automatic reading is stopped and skips its turns, and
// every request given by anyone else ends at once, never sent
// (ReplyError::kLineTaken). Requests given before the lease still go out
// first. Only the holder writes frames of another protocol.
class LineLease : public QObject {
  Q_OBJECT

 public:
  explicit LineLease(Exchange& exchange);
  ~LineLease() override;
  LineLease(const LineLease&) = delete;
  LineLease& operator=(const LineLease&) = delete;

  // As Session::Send, for the holder.
  UnitReply* Send(const UnitRequest& request, const Judging& judging = {});
  // A frame of another protocol (the bootloader's), written at once as it
  // stands. False when the port refuses it: as a request's refused write,
  // that goes to the session's failures (unless the line was lost while it
  // ran: the loss is its report).
  bool SendFrame(std::span<const uint8_t> frame);

 signals:
  // Each receive event's bytes as they came (the bootloader's "!"), the
  // line's echo of the frame written taken off.
  void Received(const kvx::Bytes& chunk);

 private:
  Exchange& exchange_;
};

}  // namespace kvx
