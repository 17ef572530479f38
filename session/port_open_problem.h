#pragma once

#include <QFileDevice>
#include <QString>
#include <optional>

namespace kvx {

// Why a port would not open, as far as a technician can do something about
// it. The window and kvxctl each turn it into their own words.
enum class PortOpenCause {
  kNoPermission,    // 13: the port's group may open it; the user is not in it
  kNoGroupAccess,   // 13: no group of the user can open it (owned by root, or no group rights)
  kBusy,            // 16: another program holds it
  kGone,            // 2: not in the system (the adapter was pulled)
  kNotASerialPort,  // 25: the path is not a serial port
  kIsFolder,        // 21: the path is a folder
  kNothingListens,  // 111: a network port whose host has nothing listening at that port
  kPseudoTerminal,  // 13: a pseudo-terminal of another user, which no group may open
};

struct PortOpenProblem {
  PortOpenCause cause;
  QString port_name;
  // The group to join: the port's own (kNoPermission), or dialout, which
  // the udev rule gives the port to (kNoGroupAccess). Never root.
  QString group;
  // kNoGroupAccess: the udev rule that gives the port to the dialout group
  // with mode 0660, and the file to put it in. The rules take effect after
  // "sudo udevadm control --reload-rules && sudo udevadm trigger".
  QString udev_rule;
  QString udev_rule_file;
  // kPseudoTerminal: the user it belongs to, whose program made it. No udev
  // rule reaches it, and it goes with the program.
  QString owner{};

  bool operator==(const PortOpenProblem&) const = default;
};

// What the system says of the port's device file.
struct PortFileFacts {
  QString group;  // owning group; empty when unknown (no such file)
  QFileDevice::Permissions permissions;
  QString kernel_name;  // ttyUSB0
  // The USB adapter's identifiers, four lowercase hex digits each; empty for
  // a port that is not on USB.
  QString vendor_id;
  QString product_id;
  QString owner{};  // owning user
  // A pseudo-terminal (/dev/pts/N): made by a program, owned by its user.
  bool pseudo_terminal = false;
};

// The facts of the port's device file, as the system gives them now. A
// network port (tcp://, rfc2217://) has no file: its facts are all empty.
PortFileFacts ReadPortFileFacts(const QString& port_name);

// Empty for an error number with nothing to advise. A network port has no
// device file: of its failures only a refused connection has advice.
std::optional<PortOpenProblem> DiagnosePortOpen(const QString& port_name, int error_number, const PortFileFacts& facts);
// The same with the facts the system gives now.
std::optional<PortOpenProblem> DiagnosePortOpen(const QString& port_name, int error_number);

}  // namespace kvx
