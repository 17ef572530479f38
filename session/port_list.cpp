#include "session/port_list.h"

#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>

namespace kvx {

std::optional<std::vector<PortEntry>> SystemPortList::List() const {
  // Read afresh every time: a refresh must see a variable changed meanwhile.
  std::vector<PortEntry> entries = PortsOfPathList(qEnvironmentVariable("KVX_PORTS"));
  for (PortEntry& entry : PortsOfSystem(QSerialPortInfo::availablePorts())) {
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<PortEntry> PortsOfPathList(const QString& paths) {
  std::vector<PortEntry> entries;
  for (const QString& path : paths.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // A path that does not exist (yet) resolves to nothing; show it as given.
    entries.push_back({path, resolved.isEmpty() ? path : resolved});
  }
  return entries;
}

std::vector<PortEntry> PortsOfSystem(const QList<QSerialPortInfo>& ports) {
  std::vector<PortEntry> entries;
  entries.reserve(static_cast<size_t>(ports.size()));
  for (const QSerialPortInfo& port : ports) {
    const QString description = port.description();
    entries.push_back({port.portName(), description.isEmpty() ? port.systemLocation() : description});
  }
  return SortedByPortName(std::move(entries));
}

std::vector<PortEntry> SortedByPortName(std::vector<PortEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const PortEntry& a, const PortEntry& b) { return a.port_name < b.port_name; });
  return entries;
}

}  // namespace kvx
