#pragma once

namespace kvx {

// Where the line stands: opening is a network port's connect in the
// background; closing is STOP's wait, when answers on their way are still
// taken but nothing new is asked.
enum class ConnectionState { kClosed, kOpening, kOpen, kClosing };

}  // namespace kvx
