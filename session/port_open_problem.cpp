#include "session/port_open_problem.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <cerrno>

#include "session/network_com_port.h"

namespace kvx {
namespace {

// The group a udev rule gives serial ports to on Debian and its kin.
const QString kSerialGroup = QStringLiteral("dialout");
const QString kUdevRuleFile = QStringLiteral("/etc/udev/rules.d/99-kvx-serial.rules");

QString DevicePath(const QString& port_name) {
  // The port list names most ports without their folder.
  return port_name.contains(QLatin1Char('/')) ? port_name : QStringLiteral("/dev/") + port_name;
}

QString FourHexDigits(quint16 identifier) { return QStringLiteral("%1").arg(identifier, 4, 16, QLatin1Char('0')); }

// Joining root would hand the user the whole system, so a port of the root
// group counts as one no group may open.
bool GroupMayOpen(const PortFileFacts& facts) {
  return facts.group != QLatin1String("root") && facts.permissions.testFlag(QFileDevice::ReadGroup) &&
         facts.permissions.testFlag(QFileDevice::WriteGroup);
}

// A USB adapter is matched by its identifiers, which stay when it moves to
// another socket; any other port by its kernel name.
QString UdevRule(const PortFileFacts& facts) {
  const QString match =
      !facts.vendor_id.isEmpty() && !facts.product_id.isEmpty()
          ? QStringLiteral("ATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\"").arg(facts.vendor_id, facts.product_id)
          : QStringLiteral("KERNEL==\"%1\"").arg(facts.kernel_name);
  return QStringLiteral("SUBSYSTEM==\"tty\", %1, GROUP=\"%2\", MODE=\"0660\"").arg(match, kSerialGroup);
}

PortOpenProblem NoPermission(const QString& port_name, const PortFileFacts& facts) {
  // A file that cannot be looked at names no group: dialout is the usual one.
  if (facts.group.isEmpty()) return {PortOpenCause::kNoPermission, port_name, kSerialGroup, {}, {}};
  if (GroupMayOpen(facts)) return {PortOpenCause::kNoPermission, port_name, facts.group, {}, {}};
  // Its name is a number, and udev never sees it: the way in is its owner.
  if (facts.pseudo_terminal) return {PortOpenCause::kPseudoTerminal, port_name, {}, {}, {}, facts.owner};
  return {PortOpenCause::kNoGroupAccess, port_name, kSerialGroup, UdevRule(facts), kUdevRuleFile};
}

}  // namespace

PortFileFacts ReadPortFileFacts(const QString& port_name) {
  if (IsNetworkPortName(port_name)) return {};
  const QFileInfo file(DevicePath(port_name));
  if (!file.exists()) return {{}, {}, file.fileName(), {}, {}};
  // A link such as /dev/serial/by-id/... stands for the device it points to.
  const QString device = file.canonicalFilePath();
  PortFileFacts facts{file.group(), file.permissions(), QFileInfo(device).fileName(), {}, {}};
  facts.owner = file.owner().isEmpty() ? QString::number(file.ownerId()) : file.owner();
  facts.pseudo_terminal = device.startsWith(QLatin1String("/dev/pts/"));
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    if (info.systemLocation() != device || !info.hasVendorIdentifier() || !info.hasProductIdentifier()) continue;
    facts.vendor_id = FourHexDigits(info.vendorIdentifier());
    facts.product_id = FourHexDigits(info.productIdentifier());
  }
  return facts;
}

std::optional<PortOpenProblem> DiagnosePortOpen(const QString& port_name, int error_number,
                                                const PortFileFacts& facts) {
  if (IsNetworkPortName(port_name)) {
    if (error_number != ECONNREFUSED) return std::nullopt;
    return PortOpenProblem{PortOpenCause::kNothingListens, port_name, {}, {}, {}};
  }
  switch (error_number) {
    case EACCES:
      return NoPermission(port_name, facts);
    case EBUSY:
      return PortOpenProblem{PortOpenCause::kBusy, port_name, {}, {}, {}};
    case ENOENT:
      return PortOpenProblem{PortOpenCause::kGone, port_name, {}, {}, {}};
    case ENOTTY:
      return PortOpenProblem{PortOpenCause::kNotASerialPort, port_name, {}, {}, {}};
    case EISDIR:
      return PortOpenProblem{PortOpenCause::kIsFolder, port_name, {}, {}, {}};
    default:
      return std::nullopt;
  }
}

std::optional<PortOpenProblem> DiagnosePortOpen(const QString& port_name, int error_number) {
  return DiagnosePortOpen(port_name, error_number, ReadPortFileFacts(port_name));
}

}  // namespace kvx
