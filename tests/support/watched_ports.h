#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "session/com_port.h"
#include "session/port_maker.h"

namespace kvx {

// The real ports of MakePort, with the last one made kept in sight, so that
// an end-to-end test sees whether the window let its line go.
class WatchedPorts {
 public:
  PortMaker Maker() {
    return [this](const QString& name) {
      std::unique_ptr<ComPort> port = MakePort(name);
      last_ = port.get();
      return port;
    };
  }

  bool Connected() const { return last_ && last_->IsOpen(); }

 private:
  QPointer<ComPort> last_;
};

}  // namespace kvx
