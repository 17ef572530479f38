/*
 * Derives a request's function code, register and frame from whether it holds a read or a write;
 * with only these two alternatives, write() is not null whenever read() is.
 */
#include "registers/unit_request.h"

#include "link/function_codes.h"
#include "link/request_frame.h"
#include "registers/register_map.h"

namespace kvx {

uint8_t UnitRequest::FunctionCode() const { return read() ? kReadHoldingRegisters : kWriteMultipleRegisters; }

uint16_t UnitRequest::RegisterAddress() const { return read() ? read()->first : write()->register_address; }

Bytes UnitRequest::Frame() const {
  const Bytes payload = read() ? ReadPayload(read()->quantity) : WritePayload(write()->value);
  return BuildRequestFrame(address_.value(), FunctionCode(), RegisterAddress(), payload);
}

}  // namespace kvx
