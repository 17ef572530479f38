/*
 * Turns a port's failure to open into a StationFailure that carries the system's error and, where
 * the cause is known, advice on what to do. PortOpenFailure has the error number diagnosed and
 * hands the result to PortOpenHint, which picks the lines by cause. Nothing here changes the
 * system: the commands are only text for the user to run.
 */
#include "station/port_hint.h"

#include <QCoreApplication>
#include <optional>

namespace kvx {
namespace {

// The -a matters: usermod -G alone would take the user out of the other supplementary groups.
// $USER stays as it is for the user's shell to fill in; the group dialout gives "sudo usermod -aG
// dialout $USER".
QString JoinGroup(const QString& group) { return QStringLiteral("sudo usermod -aG %1 $USER").arg(group); }

}  // namespace

QStringList PortOpenHint(const PortOpenProblem& problem) {
  switch (problem.cause) {
    case PortOpenCause::kNoPermission:
      // Both texts go in with one arg call, which fills the places in a single pass, so a percent
      // sign in the first is not taken for a place.
      return {QCoreApplication::translate("station",
                                          "no permission: the port belongs to group %1; join it with \"%2\", then "
                                          "log out and in again")
                  .arg(problem.group, JoinGroup(problem.group))};
    case PortOpenCause::kNoGroupAccess:
      // Joining the port's own group (root) would hand over the system: the
      // port is given to a group meant for serial ports instead.
      return {QCoreApplication::translate("station",
                                          "no group may open the port; give it to group %1 with this "
                                          "line in %2:")
                  .arg(problem.group, problem.udev_rule_file),
              QStringLiteral("  ") + problem.udev_rule,
              QCoreApplication::translate("station", "then run: %1")
                  .arg(QStringLiteral("sudo udevadm control --reload-rules && sudo udevadm trigger")),
              QCoreApplication::translate("station", "and join group %1 if you are not in it: %2")
                  .arg(problem.group, JoinGroup(problem.group))};
    case PortOpenCause::kPseudoTerminal:
      // The one arg call fills both places marked %1 with the owner.
      return {QCoreApplication::translate("station",
                                          "the pseudo-terminal belongs to user %1, whose program made it, and no "
                                          "group may open it: run kvxctl as %1, or start the program that makes it "
                                          "(such as kvx-sim) as yourself, without sudo")
                  .arg(problem.owner)};
    case PortOpenCause::kBusy:
      return {QCoreApplication::translate("station", "another program holds the port: close it and run kvxctl again")};
    case PortOpenCause::kGone:
      return {QCoreApplication::translate("station",
                                          "the port is not there: plug the adapter in; kvxctl ports lists the ports")};
    case PortOpenCause::kNotASerialPort:
      return {QCoreApplication::translate("station", "this is not a serial port; kvxctl ports lists the ports")};
    case PortOpenCause::kIsFolder:
      return {
          QCoreApplication::translate("station", "this is a folder, not a serial port; kvxctl ports lists the ports")};
    case PortOpenCause::kNothingListens:
      return {QCoreApplication::translate("station",
                                          "nothing listens there: start the serial port server on that host, or "
                                          "check the host and the port number")};
  }
  return {};
}

StationFailure PortOpenFailure(const QString& port_name, const PortOpenError& error) {
  // Without a diagnosis the failure still goes out with the system's text, only with an empty
  // hint.
  const std::optional<PortOpenProblem> problem = DiagnosePortOpen(port_name, error.error_number());
  // The error itself is the system's text, in every language, as the window
  // shows it.
  return StationFailure(StationExit::kPortFailed, error_code::kPortNotOpened,
                        port_name + ": " + QString::fromUtf8(error.what()), port_name,
                        problem ? PortOpenHint(*problem) : QStringList{});
}

}  // namespace kvx
