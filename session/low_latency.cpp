#include "session/low_latency.h"

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace kvx {

#ifdef __linux__
// ASYNC_LOW_LATENCY: a USB adapter (FTDI: 16 ms) otherwise holds received
// bytes for its latency timer, and every answer waits that long. Read back,
// as some drivers take the flag without acting on it.
bool AskDriverForLowLatency(int fd) {
  serial_struct serial{};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return false;
  serial.flags |= ASYNC_LOW_LATENCY;
  if (ioctl(fd, TIOCSSERIAL, &serial) != 0) return false;
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return false;
  return (serial.flags & ASYNC_LOW_LATENCY) != 0;
}
#else
bool AskDriverForLowLatency(int) { return false; }
#endif

}  // namespace kvx
