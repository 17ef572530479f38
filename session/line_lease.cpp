#include "session/line_lease.h"

namespace kvx {

LineLease::LineLease(Exchange& exchange) : exchange_(exchange) {
  exchange_.Lease();
  connect(&exchange_, &Exchange::Chunk, this, &LineLease::Received);
}

LineLease::~LineLease() { exchange_.Release(); }

UnitReply* LineLease::Send(const UnitRequest& request, const Judging& judging) {
  return exchange_.Send(request, judging, true);
}

bool LineLease::SendFrame(std::span<const uint8_t> frame) { return exchange_.SendFrame(frame); }

}  // namespace kvx
