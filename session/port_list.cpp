#include "session/port_list.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>
#include <algorithm>

#include "session/network_com_port.h"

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
  // A network entry SCHEME://HOST:PORT is taken whole, its colons kept; every
  // other ':' separates entries.
  static const QRegularExpression kEntry(QStringLiteral(R"((?:tcp|rfc2217)://(?:\[[^\]]*\]|[^:]*)(?::\d*)?|[^:]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  for (QRegularExpressionMatchIterator it = kEntry.globalMatch(paths); it.hasNext();) {
    const QString path = it.next().captured(0);
    if (IsNetworkPortName(path)) {
      entries.push_back({path, path});
      continue;
    }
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
