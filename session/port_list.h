#pragma once

#include <QList>
#include <QSerialPortInfo>
#include <QString>
#include <optional>
#include <vector>

namespace kvx {

struct PortEntry {
  QString port_name;    // what ComPort opens
  QString device_name;  // what the technician recognises the port by

  friend bool operator==(const PortEntry&, const PortEntry&) = default;
};

class PortListSource {
 public:
  virtual ~PortListSource() = default;
  // nullopt: the list is unavailable, and what was listed before stays.
  virtual std::optional<std::vector<PortEntry>> List() const = 0;
};

// The ports of this machine: first every path of the environment variable
// KVX_PORTS, then the system's serial ports by name. Pseudo-terminals (the
// virtual unit) are never among the system's ports, hence the variable.
class SystemPortList : public PortListSource {
 public:
  std::optional<std::vector<PortEntry>> List() const override;
};

// Entries of a ':'-separated list of paths, in order, empty ones skipped;
// the device name is the path that a path resolves to. A network port
// (tcp://HOST:PORT, rfc2217://HOST:PORT) is one entry, never cut at its
// colons, and is its own device name.
std::vector<PortEntry> PortsOfPathList(const QString& paths);

// Entries of the system's ports sorted by port name; the device name is the
// adapter's description, else its system location.
std::vector<PortEntry> PortsOfSystem(const QList<QSerialPortInfo>& ports);

// Sorted by port name, entries of equal names kept in their order.
std::vector<PortEntry> SortedByPortName(std::vector<PortEntry> entries);

}  // namespace kvx
