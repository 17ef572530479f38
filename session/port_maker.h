#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "session/com_port.h"
#include "session/low_latency.h"

namespace kvx {

// What a session makes its port with, once for each name it is given.
using PortMaker = std::function<std::unique_ptr<ComPort>(const QString& name)>;

// The port a name stands for: tcp://HOST:PORT and rfc2217://HOST:PORT go
// over the network, every other name is a serial port, whose driver is asked
// for low latency.
std::unique_ptr<ComPort> MakePort(const QString& name);
// As MakePort, with the serial port's driver asked through low_latency.
std::unique_ptr<ComPort> MakePortAskingLowLatency(const QString& name, LowLatencyRequest low_latency);

}  // namespace kvx
