/*
 * Opens a session's line and remembers the port made for it, so that Drain can reach it later. The
 * functions from Maker() store the port and the driver's answer in this object, and Open reads
 * that answer afterwards. They capture this, so the LineOpener must outlive their use.
 */
#include "station/line_opener.h"

#include <QCoreApplication>
#include <memory>

#include "records/trace_file.h"

namespace kvx {
namespace {

// For --verbose: whether the port's driver hands on received bytes at once.
void TellLowLatency(const std::function<void(const QString&)>& remark, const QString& port_name,
                    std::optional<bool> granted) {
  const QString said = !granted   ? QCoreApplication::translate("station", "%1: low latency not asked for")
                       : *granted ? QCoreApplication::translate("station", "%1: low latency granted")
                                  : QCoreApplication::translate("station", "%1: low latency not granted");
  remark(said.arg(port_name));
}

}  // namespace

PortMaker LineOpener::Maker() {
  return [this](const QString& name) {
    std::unique_ptr<ComPort> port = MakePortAskingLowLatency(name, [this](int fd) {
      low_latency_granted_ = AskDriverForLowLatency(fd);
      return *low_latency_granted_;
    });
    // The caller gets ownership; the QPointer turns null when the port is destroyed, and Drain
    // then does nothing.
    port_ = port.get();
    return port;
  };
}

void LineOpener::Open(Session& session, const UnitOptions& unit) {
  // Otherwise a port whose driver is not asked would be told with the previous port's answer.
  low_latency_granted_.reset();
  if (unit.trace) TraceTraffic(session, *unit.trace, unit.trace_words, unit.trace_label);
  session.SwitchPort(unit.port);
  session.Open();
  if (unit.remark) TellLowLatency(unit.remark, unit.port, low_latency_granted_);
}

void LineOpener::Drain(int timeout_ms) {
  if (port_) port_->Drain(timeout_ms);
}

}  // namespace kvx
