/*
 * Chooses the port class from the name alone, in one place that both makers go through.
 */
#include "session/port_maker.h"

#include "session/network_com_port.h"
#include "session/serial_com_port.h"

namespace kvx {

std::unique_ptr<ComPort> MakePort(const QString& name) {
  return MakePortAskingLowLatency(name, AskDriverForLowLatency);
}

std::unique_ptr<ComPort> MakePortAskingLowLatency(const QString& name, LowLatencyRequest low_latency) {
  if (IsNetworkPortName(name)) return std::make_unique<NetworkComPort>(name);
  // Nothing is opened here: a missing device shows only when Open throws.
  return std::make_unique<SerialComPort>(name, std::move(low_latency));
}

}  // namespace kvx
