#pragma once

#include <ostream>
#include <string>

#include "link/response_receiver.h"
#include "tests/support/hex.h"

namespace kvx {

// "03: 02 00 2A": function code, then the data, as read off the wire.
inline std::string ResponseText(const Response& response) {
  return ToHex({response.function_code}) + ": " + ToHex(response.data);
}

inline void PrintTo(const Response& response, std::ostream* out) { *out << ResponseText(response); }

}  // namespace kvx
