#include "session/port_open_hint.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kvx {
namespace {

constexpr int kNoSuchPort = 2;
constexpr int kNoPermission = 13;
constexpr int kPortBusy = 16;

// The group that owns the port's device file: the group a user must join to
// open it. "dialout" when the file cannot tell.
QString PortGroup(const QString& port_name) {
  // The port list names most ports without their folder.
  const QString path = port_name.contains(QLatin1Char('/')) ? port_name : QStringLiteral("/dev/") + port_name;
  const QString group = QFileInfo(path).group();
  return group.isEmpty() ? QStringLiteral("dialout") : group;
}

}  // namespace

// The hints are in the window's language. Without a translator installed
// (kvxctl never installs one) the Polish source is the text.
QString PortOpenHint(const QString& port_name, int error_number) {
  switch (error_number) {
    case kNoPermission: {
      const QString group = PortGroup(port_name);
      return QCoreApplication::translate("PortOpenHint",
                                         "Brak uprawnień do portu %1: należy do grupy %2. Dodaj użytkownika "
                                         "do tej grupy poleceniem \"sudo usermod -aG %2 $USER\", potem "
                                         "wyloguj się i zaloguj ponownie.")
          .arg(port_name, group);
    }
    case kPortBusy:
      return QCoreApplication::translate(
          "PortOpenHint", "Port %1 jest zajęty przez inny program. Zamknij ten program i naciśnij START ponownie.")
          .arg(port_name);
    case kNoSuchPort:
      return QCoreApplication::translate(
          "PortOpenHint", "Portu %1 nie ma w systemie. Naciśnij \"COM?\", aby odświeżyć listę portów.")
          .arg(port_name);
    default:
      return {};
  }
}

}  // namespace kvx
