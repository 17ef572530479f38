/*
 * Presents a serial and a network port as one, choosing between them by the current name. Signals
 * of both are forwarded from construction on, while most calls go through Chosen(), which looks at
 * name_ anew each time. A change of name therefore has to deal with the old port before name_ is
 * replaced.
 */
#include "session/any_com_port.h"

namespace kvx {

AnyComPort::AnyComPort(QObject* parent) : ComPort(parent) {
  for (ComPort* port : {static_cast<ComPort*>(&serial_), static_cast<ComPort*>(&network_)}) {
    connect(port, &ComPort::RxChar, this, &ComPort::RxChar);
    connect(port, &ComPort::LineLost, this, &ComPort::LineLost);
  }
  serial_.SetPortName(name_);
}

AnyComPort::~AnyComPort() {
  // The member ports are destroyed after this body, so a signal they emit while going down would
  // otherwise still be forwarded through an object already being destroyed.
  QObject::disconnect(&serial_, nullptr, this, nullptr);
  QObject::disconnect(&network_, nullptr, this, nullptr);
}

ComPort& AnyComPort::Chosen() {
  return IsNetworkPortName(name_) ? static_cast<ComPort&>(network_) : static_cast<ComPort&>(serial_);
}

const ComPort& AnyComPort::Chosen() const {
  return IsNetworkPortName(name_) ? static_cast<const ComPort&>(network_) : static_cast<const ComPort&>(serial_);
}

void AnyComPort::SetPortName(const QString& name) {
  if (name == name_) return;
  // Asked before Close and under the old name: afterwards the answer would be about a closed port
  // or the other one.
  const bool was_open = Connected();
  Close();
  name_ = name;
  Chosen().SetPortName(name_);
  if (was_open) Open();
}

QString AnyComPort::PortName() const { return name_; }

void AnyComPort::Open() { Chosen().Open(); }

void AnyComPort::Close() {
  serial_.Close();
  network_.Close();
}

bool AnyComPort::Connected() const { return Chosen().Connected(); }

void AnyComPort::WriteStr(const QByteArray& bytes) { Chosen().WriteStr(bytes); }

QByteArray AnyComPort::ReadStr(qint64 count) { return Chosen().ReadStr(count); }

void AnyComPort::Drain(int timeout_ms) {
  if (IsNetworkPortName(name_)) {
    network_.Drain(timeout_ms);
  } else {
    serial_.Drain(timeout_ms);
  }
}

}  // namespace kvx
